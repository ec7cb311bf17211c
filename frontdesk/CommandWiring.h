#pragma once

class frmMain;

// Registers the windows of every library with the main window's command
// dispatcher. The main window calls registerAll once, after its own
// commands; each handler is registered under the main window as owner, so
// its end removes them all.
namespace CommandWiring {

void registerAll(frmMain *main);

} // namespace CommandWiring
