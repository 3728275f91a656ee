#include "net/request_client.h"

#include <QHostAddress>
#include <QHostInfo>
#include <QPointer>
#include <QTcpSocket>
#include <QtGlobal>
#include <algorithm>
#include <optional>
#include <utility>

#include "core/server_address.h"
#include "core/server_frame_format.h"
#include "core/server_messages.h"
#include "core/server_notice.h"
#include "platform/gbk_qt.h"

namespace examdesk {
namespace {

// Bytes handed to the socket ahead of the network; the rest waits in our
// queue, where a stalled send can still be given up. Every chunk but a
// message's last is exactly header + 8192 bytes, so handing over whole
// multiples of that keeps what was given up on a chunk boundary: the server
// then sees an unfinished message that the next one replaces, not a stream
// that has lost its framing.
constexpr qint64 kSocketBacklog = 64 * 1024;
constexpr std::size_t kWritePiece = 8 * (frame::kChunkHeaderSize + frame::kMaxChunkData);
constexpr int kDefaultStallMs = 20000;
constexpr int kCloseWaitMs = 1000;

std::optional<QHostAddress> ResolveServer(std::string_view address) {
    if (const auto ipv4 = ParseDottedIpv4(address)) return QHostAddress(*ipv4);
    if (address.empty()) return std::nullopt;
    const QHostInfo info = QHostInfo::fromName(platform::FromGbk(address));
    for (const QHostAddress& candidate : info.addresses()) {
        if (candidate.protocol() == QAbstractSocket::IPv4Protocol) return candidate;
    }
    return std::nullopt;
}

bool EndsConnection(QAbstractSocket::SocketError error) {
    return error != QAbstractSocket::SocketTimeoutError && error != QAbstractSocket::TemporaryError;
}

}  // namespace

RequestClient::RequestClient(QObject* parent) : QObject(parent) {
    send_stall_timer_.setSingleShot(true);
    receive_stall_timer_.setSingleShot(true);
    SetStallTimeout(kDefaultStallMs);
    connect(&send_stall_timer_, &QTimer::timeout, this, [this] { OnSendStalled(); });
    connect(&receive_stall_timer_, &QTimer::timeout, this, [this] { OnReceiveStalled(); });
}

RequestClient::~RequestClient() {
    handler_ = nullptr;
    if (socket_ == nullptr) return;
    // At program end the event loop is gone: give the last bytes (a score
    // report, the close) a moment to leave before the socket dies with us.
    const QPointer<QTcpSocket> socket = socket_;
    CloseSocket(true);
    if (socket && socket->state() != QAbstractSocket::UnconnectedState) {
        socket->waitForDisconnected(kCloseWaitMs);
    }
}

void RequestClient::SetStallTimeout(int milliseconds) {
    send_stall_timer_.setInterval(milliseconds);
    receive_stall_limit_ms_ = std::max(milliseconds, 0);
}

bool RequestClient::Connect(std::string_view address, int port) {
    if (socket_ != nullptr) CloseSocket(true);
    if (!IsValidPort(port)) return false;
    const auto host = ResolveServer(address);
    if (!host) return false;

    auto* socket = new QTcpSocket(this);
    socket->connectToHost(*host, static_cast<quint16>(port));
    if (!socket->waitForConnected(connect_timeout_ms_)) {
        socket->abort();
        delete socket;
        return false;
    }
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    socket_ = socket;
    encoder_ = FrameEncoder();
    decoder_ = FrameDecoder();
    connect(socket, &QTcpSocket::readyRead, this, [this] { OnReadyRead(); });
    connect(socket, &QTcpSocket::bytesWritten, this, [this] { OnBytesWritten(); });
    connect(socket, &QTcpSocket::disconnected, this, [this] { OnSocketGone(); });
    connect(socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
        if (EndsConnection(error)) OnSocketGone();
    });
    return true;
}

bool RequestClient::Send(std::string_view message) {
    if (socket_ == nullptr) return false;
    auto wire = encoder_.Encode(message);
    if (!wire) return false;
    send_queue_.push_back(std::move(*wire));
    FeedSocket();
    return true;
}

void RequestClient::Disconnect() {
    if (socket_ != nullptr) CloseSocket(true);
}

void RequestClient::FeedSocket() {
    while (!send_queue_.empty() && socket_->bytesToWrite() < kSocketBacklog) {
        const std::string& front = send_queue_.front();
        const auto count = std::min<std::size_t>(front.size() - send_offset_, kWritePiece);
        socket_->write(front.data() + send_offset_, static_cast<qint64>(count));
        send_offset_ += count;
        if (send_offset_ == front.size()) {
            send_queue_.pop_front();
            send_offset_ = 0;
        }
    }
    if (send_queue_.empty() && socket_->bytesToWrite() == 0) {
        send_stall_timer_.stop();
    } else if (!send_stall_timer_.isActive()) {
        send_stall_timer_.start();
    }
}

void RequestClient::OnBytesWritten() {
    if (socket_ == nullptr) return;
    send_stall_timer_.stop();  // progress: the wait starts over
    FeedSocket();
}

void RequestClient::OnSendStalled() {
    if (socket_ == nullptr) return;
    if (!send_queue_.empty()) {
        qWarning("exam server: a message could not be sent for %d ms and was given up",
                 send_stall_timer_.interval());
        send_queue_.pop_front();
        send_offset_ = 0;
    }
    FeedSocket();
}

void RequestClient::OnReadyRead() {
    ReadAvailable();
    // The socket announces no more bytes while a slot of its announcement
    // runs, however long a handler's box stays open; handed on after it
    // returns, a notice arriving during that box is announced and shown.
    QMetaObject::invokeMethod(this, [this] { Deliver(); }, Qt::QueuedConnection);
}

void RequestClient::ReadAvailable() {
    while (socket_ != nullptr && socket_->bytesAvailable() > 0) {
        const QByteArray block = socket_->read(static_cast<qint64>(frame::kReadBlockSize));
        for (FrameEvent& event :
             decoder_.Feed(std::string_view(block.constData(), static_cast<std::size_t>(block.size())))) {
            switch (event.kind) {
                case FrameEvent::Kind::kMessage:
                    Receive(std::move(event.message));
                    break;
                case FrameEvent::Kind::kRejected:
                    inbox_.push_back({ServerMessageType::kRejected, {}, event.fault});
                    break;
                case FrameEvent::Kind::kPeerClosed:
                    inbox_.push_back({ServerMessageType::kClosed, {}, {}});
                    CloseSocket(false);
                    break;
            }
        }
    }
    if (socket_ == nullptr) return;
    // Only a chunk that has begun can stall; between two chunks the server
    // may take its time.
    if (decoder_.HasPartialChunk()) {
        receive_stall_timer_.start(receive_stall_limit_ms_ + 1);  // restarts: bytes are still coming
    } else {
        receive_stall_timer_.stop();
    }
}

void RequestClient::OnReceiveStalled() {
    if (socket_ == nullptr) return;
    // The clock decides, so a timer that fires early only looks again later.
    const auto limit = static_cast<uint64_t>(receive_stall_limit_ms_);
    if (decoder_.DropStalledChunk(limit)) {
        inbox_.push_back({ServerMessageType::kRejected, {}, FrameFault::kStalled});
        Deliver();
    } else if (decoder_.HasPartialChunk()) {
        const uint64_t idle = std::min(decoder_.PartialChunkIdleMs(), limit);
        receive_stall_timer_.start(static_cast<int>(limit - idle) + 1);
    }
}

void RequestClient::OnSocketGone() {
    if (socket_ == nullptr) return;
    // What arrived before the end is still the server's to say.
    ReadAvailable();
    if (socket_ != nullptr) {
        CloseSocket(false);
        inbox_.push_back({ServerMessageType::kClosed, {}, {}});
    }
    Deliver();
}

void RequestClient::CloseSocket(bool graceful) {
    QTcpSocket* socket = std::exchange(socket_, nullptr);
    socket->disconnect(this);
    send_stall_timer_.stop();
    receive_stall_timer_.stop();
    if (graceful && socket->state() == QAbstractSocket::ConnectedState) {
        for (const std::string& wire : send_queue_) {
            socket->write(wire.data() + send_offset_, static_cast<qint64>(wire.size() - send_offset_));
            send_offset_ = 0;
        }
        const std::string close = encoder_.EncodeClose();
        socket->write(close.data(), static_cast<qint64>(close.size()));
        // The socket finishes writing on its own, then goes; a server that
        // reads nothing more cannot keep it for longer than a stall.
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        QTimer::singleShot(send_stall_timer_.interval(), socket, [socket] {
            socket->abort();
            socket->deleteLater();
        });
        socket->disconnectFromHost();
    } else {
        socket->abort();
        socket->deleteLater();
    }
    send_queue_.clear();
    send_offset_ = 0;
    decoder_ = FrameDecoder();
}

namespace {

bool IsServerNotice(std::string_view message) {
    return ClassifyServerMessage(message) == ServerMessageKind::kServerNotice;
}

bool IsWaitingNotice(const ServerHandle& handle) {
    return handle.type == ServerMessageType::kData && IsServerNotice(handle.data);
}

}  // namespace

void RequestClient::Receive(std::string message) {
    if (!IsServerNotice(message)) {
        inbox_.push_back({ServerMessageType::kData, std::move(message), {}});
        return;
    }
    if (waiting_notices_ >= kMaxWaitingNotices) {
        const auto last = std::find_if(inbox_.rbegin(), inbox_.rend(), IsWaitingNotice);
        ++last->notices_left_out;
        return;
    }
    message.resize(NoticeWorthKeeping(message).size());
    message.shrink_to_fit();
    inbox_.push_back({ServerMessageType::kData, std::move(message), {}});
    ++waiting_notices_;
}

bool RequestClient::HandOn(const ServerHandle& handle) {
    const bool notice = IsWaitingNotice(handle);
    const QPointer<RequestClient> self(this);
    if (notice) notice_open_ = true;
    if (handler_) handler_(handle);
    if (!self) return false;  // the handler destroyed the client
    if (notice) notice_open_ = false;
    return true;
}

void RequestClient::Deliver() {
    // A handler may open a modal box, during which more bytes arrive and
    // come back here: they join the queue and wait for the handler to end,
    // but for notices, which the student is to read at once.
    if (delivering_) {
        DeliverNoticesAtOnce();
        return;
    }
    delivering_ = true;
    for (;;) {
        while (!inbox_.empty()) {
            const ServerHandle handle = std::move(inbox_.front());
            inbox_.pop_front();
            if (IsWaitingNotice(handle)) --waiting_notices_;
            if (!HandOn(handle)) return;
        }
        // Bytes that came in while a handler ran raise no second readyRead.
        if (socket_ == nullptr || socket_->bytesAvailable() == 0) break;
        ReadAvailable();
    }
    delivering_ = false;
}

void RequestClient::DeliverNoticesAtOnce() {
    // A notice's box is open: the next one shows when it closes.
    if (notice_open_) return;
    for (;;) {
        const auto notice = std::find_if(inbox_.begin(), inbox_.end(), IsWaitingNotice);
        if (notice == inbox_.end()) return;
        const ServerHandle handle = std::move(*notice);
        inbox_.erase(notice);
        --waiting_notices_;
        // Only a notice's box: it changes nothing the handler it interrupts
        // relies on.
        if (!HandOn(handle)) return;
    }
}

}  // namespace examdesk
