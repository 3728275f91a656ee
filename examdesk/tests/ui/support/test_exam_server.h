#pragma once
// An exam server for tests: listens on 127.0.0.1 on a port the system
// picks, takes one client and speaks the frame format with our own codec.
// What it answers is up to the test's responder. Runs on the test's thread
// through the Qt event loop.

#include <QHostAddress>
#include <QObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/server_frame_codec.h"

namespace examdesk::testing {

class TestExamServer {
public:
    using Responder = std::function<void(TestExamServer&, const std::string& message)>;

    TestExamServer() {
        server_.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] { Accept(); });
    }

    int port() const { return server_.serverPort(); }
    void SetResponder(Responder responder) { responder_ = std::move(responder); }

    void Send(std::string_view message) { SendRaw(*encoder_.Encode(message)); }
    void SendRaw(std::string_view bytes) {
        client_->write(bytes.data(), static_cast<qint64>(bytes.size()));
        client_->flush();
    }
    // The close envelope, then the connection is shut.
    void SendClose() {
        SendRaw(encoder_.EncodeClose());
        client_->disconnectFromHost();
    }
    // Shuts the connection without a word.
    void DropConnection() { client_->disconnectFromHost(); }

    // A paused server reads nothing more, so the client's sends back up.
    void PauseReading() {
        paused_ = true;
        client_->setReadBufferSize(1024);
    }
    void ResumeReading() {
        paused_ = false;
        client_->setReadBufferSize(0);
        Read();
    }

    bool has_client() const { return client_ != nullptr; }
    const std::vector<std::string>& received() const { return received_; }
    bool client_sent_close() const { return client_sent_close_; }
    bool client_gone() const { return client_gone_; }
    int rejected() const { return rejected_; }

private:
    void Accept() {
        client_ = server_.nextPendingConnection();
        QObject::connect(client_, &QTcpSocket::readyRead, &server_, [this] { Read(); });
        QObject::connect(client_, &QTcpSocket::disconnected, &server_, [this] { client_gone_ = true; });
    }

    void Read() {
        if (paused_) return;
        const QByteArray bytes = client_->readAll();
        for (const FrameEvent& event :
             decoder_.Feed(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())))) {
            switch (event.kind) {
                case FrameEvent::Kind::kMessage:
                    received_.push_back(event.message);
                    if (responder_) responder_(*this, event.message);
                    break;
                case FrameEvent::Kind::kPeerClosed: client_sent_close_ = true; break;
                case FrameEvent::Kind::kRejected: ++rejected_; break;
            }
        }
    }

    QTcpServer server_;
    QTcpSocket* client_ = nullptr;  // owned by server_
    FrameEncoder encoder_;
    FrameDecoder decoder_;
    Responder responder_;
    std::vector<std::string> received_;
    bool client_sent_close_ = false;
    bool client_gone_ = false;
    int rejected_ = 0;
    bool paused_ = false;
};

}  // namespace examdesk::testing
