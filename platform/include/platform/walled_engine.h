#pragma once
// Start-up switches of the embedded browser engine that wall every page of
// the program off the network and off the local files, whatever its script
// tries.
//
// Requests that pass through the engine's request filter are refused there
// (browser_control.cpp); some do not pass through it: a WebRTC peer
// connection reaches its relay servers by its own sockets, and a
// pre-connection opens a socket before any request exists. So the engine
// itself is told to send every connection through a proxy that cannot be
// reached, loopback addresses included, and WebRTC to use no socket that
// does not go through that proxy. No page of ours needs the network.
//
// A shared worker belongs to no page: its requests, local files included,
// reach no request filter at all. The engine offers pages no shared workers.
// (Dedicated workers, worklets and frames pass the filter; service workers
// are not offered to local pages by the engine itself.)

namespace platform {

// Adds the switches to QTWEBENGINE_CHROMIUM_FLAGS, keeping whatever the
// caller set there. Call once, before the QApplication is made (the engine
// reads its switches when it starts); a second call adds nothing.
void UseWalledEngine();

// The switches UseWalledEngine adds, one text.
const char* WalledEngineSwitches();

}  // namespace platform
