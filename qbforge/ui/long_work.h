#pragma once
// Work on the window thread that may take longer than a moment (a search,
// the statistics, an export, an import). While it lasts the busy pointer
// shows over every window. Pump(), called between steps of the work, lets the
// windows repaint and a progress bar move; the user's clicks and keys that
// arrive meanwhile are dropped and closing a window is refused, so that
// nothing else can start in between or close the bank under the work.

#include <QElapsedTimer>
#include <QObject>

#include "core/bank_work_pump.h"
#include "core/question_bank.h"
#include "platform/busy_pointer.h"
#include "store/dialogs.h"
#include "ui/boxes_over_busy_work.h"

namespace qbforge {

class LongWork : public QObject {
public:
    LongWork();
    ~LongWork() override;
    LongWork(const LongWork&) = delete;
    LongWork& operator=(const LongWork&) = delete;

    // Handles what is pending, at most every few hundredths of a second so
    // that the work is not slowed down by it.
    void Pump();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void HandlePending();

    platform::BusyPointer busy_;
    QElapsedTimer since_pump_;
    bool pumping_ = false;
};

// Long work whose steps are statements on the bank that may each run for
// seconds (a search or the statistics over the whole bank, a copy, VACUUM):
// the windows are pumped from inside those statements as well, at most
// every BankWorkPump::kInterval, so that none of them stands still for long.
// While they are pumped the bank takes no other call (bank_work_pump.h).
class LongBankWork : public LongWork {
public:
    explicit LongBankWork(QuestionBank& bank) : pump_(bank, [this] { Pump(); }) {}

private:
    BankWorkPump pump_;
};

// Runs `task` as long work; it asks its boxes through the dialogs it is
// given, which show the normal pointer.
template <typename Task>
auto AsLongWork(store::Dialogs& dialogs, Task&& task) {
    LongWork work;
    BoxesOverBusyWork boxes(dialogs);
    return task(static_cast<store::Dialogs&>(boxes));
}

// The same for a task whose statements on `bank` may each run for seconds
// (a copy of a whole bank, VACUUM): the windows are pumped from inside them.
template <typename Task>
auto AsLongBankWork(QuestionBank& bank, store::Dialogs& dialogs, Task&& task) {
    LongBankWork work(bank);
    BoxesOverBusyWork boxes(dialogs);
    return task(static_cast<store::Dialogs&>(boxes));
}

}  // namespace qbforge
