#include "platform/walled_engine.h"

#include <QByteArray>
#include <QtGlobal>

namespace platform {

// 0.0.0.1 is no address a connection can be made to (the kernel refuses it at
// once), so no program on this or another machine can stand in for the
// proxy. "<-loopback>" takes away the engine's habit of going to local
// addresses directly.
const char* WalledEngineSwitches() {
    return "--proxy-server=http://0.0.0.1:9 --proxy-bypass-list=<-loopback> "
           "--force-webrtc-ip-handling-policy=disable_non_proxied_udp "
           "--disable-blink-features=SharedWorker";
}

void UseWalledEngine() {
    constexpr char kName[] = "QTWEBENGINE_CHROMIUM_FLAGS";
    QByteArray flags = qgetenv(kName);
    if (flags.contains(WalledEngineSwitches())) return;
    if (!flags.isEmpty()) flags += ' ';
    flags += WalledEngineSwitches();
    qputenv(kName, flags);
}

}  // namespace platform
