#pragma once
// A long bank task (duplicate clearing, optimising) on the bar over the
// question list: the bar shows with the first move, stands where the task
// says or moves to and fro while its end cannot be told, and goes before the
// closing box. Each move lets the long work pump, so the window repaints
// while the user's clicks and keys are held off.

#include "core/bank_maintenance.h"
#include "ui/list_group.h"
#include "ui/long_work.h"

namespace qbforge {

class ListTaskProgress : public TaskProgress {
public:
    ListTaskProgress(ListGroup& lists, LongWork& work) : lists_(lists), work_(work) {}
    void Moved(int64_t done, int64_t total) override;
    void Ended() override;

private:
    ListGroup& lists_;
    LongWork& work_;
};

}  // namespace qbforge
