#pragma once

class QWidget;
class RoomBoard;

// Registers the windows of every library with the main window's command
// dispatcher. The main window calls registerAll once, after its own
// commands; each handler is registered under the main window as owner, so
// its end removes them all, and opens its window on it. The room commands
// act on the board.
namespace CommandWiring {

void registerAll(QWidget *main, RoomBoard *board);

} // namespace CommandWiring
