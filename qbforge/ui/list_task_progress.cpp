#include "ui/list_task_progress.h"

namespace qbforge {

void ListTaskProgress::Moved(int64_t done, int64_t total) {
    if (!lists_.progress->isVisible()) lists_.ShowProgress(total);
    if (total > 0) {
        lists_.SetProgress(done, total);
    } else if (lists_.progress->maximum() != 0) {
        lists_.progress->setRange(0, 0);  // a busy bar: it moves by itself
    }
    work_.Pump();
}

void ListTaskProgress::Ended() { lists_.HideProgress(); }

}  // namespace qbforge
