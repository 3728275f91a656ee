#pragma once
// Takes the addresses the program hands to the desktop (documents, folders,
// pages opened outside), so that no test starts another program. Exactly one
// test source includes "moc_opened_addresses.cpp".

#include <QDesktopServices>
#include <QObject>
#include <QUrl>

#include <vector>

namespace examdesk::testing {

class OpenedAddresses : public QObject {
    Q_OBJECT
public:
    OpenedAddresses() {
        for (const char* scheme : {"file", "http", "https"}) {
            QDesktopServices::setUrlHandler(scheme, this, "Open");
        }
    }
    ~OpenedAddresses() override {
        for (const char* scheme : {"file", "http", "https"}) QDesktopServices::unsetUrlHandler(scheme);
    }

    std::vector<QUrl> opened;

public slots:
    void Open(const QUrl& url) { opened.push_back(url); }
};

}  // namespace examdesk::testing
