// Found before Qt's own by the engine libraries (foundation, services,
// rules) only: every Qt Widgets, PrintSupport and Charts header includes it
// first. Widgets are for widgets/ and the window libraries above it.
#error "engine code includes a widget header"
