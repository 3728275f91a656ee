#pragma once
// Tells when a page's render process has stopped answering: a script that
// never returns (a loop of boxes answered at once, an unload handler that
// runs forever) holds the process, and with it every document the program
// loads next into it.
//
// While the watch lives it asks the process a trivial question every round;
// when a question is still unanswered a whole round later, in the process it
// was asked in, `on_unanswered` runs, once. A page whose process changes or
// ends meanwhile is asked again in its new one. Window thread.

#include <QTimer>

#include <functional>
#include <memory>

class QWebEnginePage;

namespace platform {

class RenderProcessWatch {
public:
    RenderProcessWatch(QWebEnginePage* page, int round_ms, std::function<void()> on_unanswered);

    RenderProcessWatch(const RenderProcessWatch&) = delete;
    RenderProcessWatch& operator=(const RenderProcessWatch&) = delete;

private:
    struct Question {
        long long process = 0;
        int number = 0;
        bool open = false;
    };

    void Ask();
    void Round();

    QWebEnginePage* page_;
    std::function<void()> on_unanswered_;
    // Shared with the answers, which may come after the watch has gone.
    std::shared_ptr<Question> question_ = std::make_shared<Question>();
    QTimer rounds_;
};

}  // namespace platform
