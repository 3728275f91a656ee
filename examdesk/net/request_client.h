#pragma once
// The remote-service client that carries exam-server messages over TCP in
// the frame format of core/server_frame_codec.h.
//
// Everything happens on the thread that owns the object (the window
// thread): the socket's events arrive through that thread's event loop and
// the handler is called from there, never from another thread. Messages
// are handed to the handler in the order they arrived. A handler that shows
// a modal box may let further messages arrive; they wait until it returns,
// so handlers never run inside one another; but a ServerNotice, which is
// shown at once whenever it comes, is handed on at once, inside the handler
// whose box is open (its box then stands over that one). One notice is
// handed on at a time: notices that come while a notice's box is open wait
// for it to close, then show one after the other. A waiting notice keeps
// only what its box shows (server_notice.h), and at most kMaxWaitingNotices
// wait; one that comes when they do is counted in the last waiting
// notice's notices_left_out instead. So a server that floods notices costs
// a bounded amount of memory and never more than one notice box at a time.

#include <QObject>
#include <QTimer>
#include <cstddef>
#include <deque>
#include <functional>
#include <string>
#include <string_view>

#include "core/server_frame_codec.h"
#include "core/server_session.h"

class QTcpSocket;

namespace examdesk {

class RequestClient : public QObject, public ServerLink {
    Q_OBJECT

public:
    using Handler = std::function<void(const ServerHandle&)>;

    explicit RequestClient(QObject* parent = nullptr);
    // Disconnects first; what is queued is handed to the socket before.
    ~RequestClient() override;

    // Receives every message (kData), the end of a connection that the
    // server closed or that broke (kClosed, once), and bytes thrown away as
    // malformed (kRejected). Our own Disconnect is not reported, and
    // kNoConnection is never delivered: a failed connect is Connect's false.
    void SetHandler(Handler handler) { handler_ = std::move(handler); }

    // A dotted IPv4 address or a computer name (GBK; the first IPv4 address
    // it resolves to is used); ports outside 0..65535 fail. Waits for the
    // connection up to the connect time-out. A connection already open is
    // closed first.
    bool Connect(std::string_view address, int port) override;
    // Queued; false when not connected, or for an empty message (the peer
    // would read it as a close).
    bool Send(std::string_view message) override;
    // Tells the server, then closes; queued messages still go out.
    void Disconnect() override;

    bool IsConnected() const { return socket_ != nullptr; }
    // ServerNotices received and waiting for their box.
    std::size_t waiting_notices() const { return waiting_notices_; }

    // How long a connection attempt may take (default 10 s), and how long a
    // send or a started chunk may make no progress before it is given up
    // (default 20 s; a started chunk is timed by the installed clock).
    // Tests shorten them.
    void SetConnectTimeout(int milliseconds) { connect_timeout_ms_ = milliseconds; }
    void SetStallTimeout(int milliseconds);

private:
    void OnReadyRead();
    void OnBytesWritten();
    void OnSocketGone();
    void OnSendStalled();
    void OnReceiveStalled();
    void ReadAvailable();
    void FeedSocket();
    void CloseSocket(bool graceful);
    void Deliver();
    void DeliverNoticesAtOnce();
    void Receive(std::string message);
    // Hands one message on; true while the client still exists.
    bool HandOn(const ServerHandle& handle);

    QTcpSocket* socket_ = nullptr;  // null while not connected
    FrameEncoder encoder_;
    FrameDecoder decoder_;
    std::deque<std::string> send_queue_;  // wire bytes not yet handed to the socket
    std::size_t send_offset_ = 0;         // of the front entry
    QTimer send_stall_timer_;
    QTimer receive_stall_timer_;
    int receive_stall_limit_ms_ = 0;
    std::deque<ServerHandle> inbox_;
    std::size_t waiting_notices_ = 0;  // ServerNotices in inbox_
    bool delivering_ = false;
    bool notice_open_ = false;  // a notice is with the handler (its box is open)
    Handler handler_;
    int connect_timeout_ms_ = 10000;
};

}  // namespace examdesk
