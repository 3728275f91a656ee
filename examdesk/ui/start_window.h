#pragma once
// 窗口_选择考试库: the first window. It refuses a second copy of the program,
// deciphers the built-in password, lists the exam server of server.ini and
// the exam libraries of the program's folder, takes dropped libraries, and
// starts the entry the student chooses (or the only one there is).

#include <QWidget>

#include <string>

class QLabel;
class QPushButton;
class QTreeWidget;

namespace platform {
class DropTarget;
}

namespace examdesk {

class ExamProgram;

class StartWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDesignWidth = 459;
    static constexpr int kDesignHeight = 198;

    explicit StartWindow(ExamProgram& program);
    ~StartWindow() override;

    // The window's creation: single instance, built-in password, drop target,
    // column width. false when the program is ending (another copy runs).
    bool OnCreated();

    // Fills the list; with exactly one row it starts that row (unless the
    // student is choosing again), with none it tells the student and ends the
    // program. Runs once, at the first activation.
    void ListLibraries();
    // The window comes back after a library failed at 开始!: the student
    // chooses, even when that library is the only row.
    void ChooseAgain() { choosing_again_ = true; }
    // Dropped file paths (UTF-8), joined by CR LF.
    void AddDroppedLibraries(const std::string& dropped_text);
    void StartSelectedEntry();

    QTreeWidget* library_list() const { return list_; }
    QPushButton* start_button() const { return start_button_; }

protected:
    void showEvent(QShowEvent* event) override;
    // A double click anywhere on the list, below its rows too, starts the
    // selected entry, as 按钮_开考 does.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void AppendRow(const std::string& text, int data);
    void StartLocalLibrary(const std::string& library_path);
    void StartServerEntry(const std::string& entry_text);

    ExamProgram& program_;
    QTreeWidget* list_;
    QPushButton* start_button_;
    QLabel* hint_;
    platform::DropTarget* drop_target_ = nullptr;  // 拖放对象1
    bool listed_ = false;
    bool choosing_again_ = false;
    std::string server_address_;  // ServerAddress as server.ini names it (GBK)
};

}  // namespace examdesk
