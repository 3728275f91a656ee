#include "platform/qt_dialogs.h"

#include <QFile>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <map>
#include <vector>

#include "fitted_message_box.h"
#include "platform/box_owner.h"
#include "platform/file_filter.h"
#include "platform/line_edit_width.h"
#include "platform/secret_text.h"

namespace platform {
namespace {

// Answers that store::answer leaves out, as message boxes number them.
constexpr int kAnswerAbort = 3;
constexpr int kAnswerIgnore = 5;

struct BoxButton {
    int answer;
    const char* text;
    QMessageBox::ButtonRole role;
};

std::vector<BoxButton> ButtonsFor(int style) {
    using store::answer::kCancel;
    using store::answer::kNo;
    using store::answer::kOk;
    using store::answer::kYes;
    const BoxButton ok{kOk, "确定", QMessageBox::AcceptRole};
    const BoxButton cancel{kCancel, "取消", QMessageBox::RejectRole};
    const BoxButton yes{kYes, "是(&Y)", QMessageBox::YesRole};
    const BoxButton no{kNo, "否(&N)", QMessageBox::NoRole};
    const BoxButton retry{store::answer::kRetry, "重试(&R)", QMessageBox::AcceptRole};
    switch (style & 0xF) {
        case store::box::kOkCancel:
            return {ok, cancel};
        case 2:
            return {{kAnswerAbort, "中止(&A)", QMessageBox::RejectRole},
                    retry,
                    {kAnswerIgnore, "忽略(&I)", QMessageBox::AcceptRole}};
        case 3:
            return {yes, no, cancel};
        case store::box::kYesNo:
            return {yes, no};
        case store::box::kRetryCancel:
            return {retry, cancel};
        default:
            return {ok};
    }
}

QMessageBox::Icon IconFor(int style) {
    switch (style & 0xF0) {
        case store::box::kIconError:
            return QMessageBox::Critical;
        case store::box::kIconQuestion:
            return QMessageBox::Question;
        case store::box::kIconWarning:
            return QMessageBox::Warning;
        case store::box::kIconInformation:
            return QMessageBox::Information;
        default:
            return QMessageBox::NoIcon;
    }
}

QString CaptionOrDefault(const std::string& caption) {
    return QString::fromStdString(caption.empty() ? store::kDefaultCaption : caption);
}

// An input box as wide as its whole caption in the title bar and the text
// it starts with (a file's path, say) need, within the screen: the designed
// width would cut the caption and hide the end of the text.
void FitInputBox(QInputDialog& dialog) {
    const QRect area =
        dialog.screen() != nullptr ? dialog.screen()->availableGeometry() : QRect(0, 0, 1024, 768);
    const int widest = area.width() - 2 * FittedMessageBox::kFrameAllowance;
    dialog.setMinimumWidth(
        std::min(FittedMessageBox::CaptionWidth(dialog.windowTitle(), dialog.font()), widest));
    if (auto* field = dialog.findChild<QLineEdit*>()) {
        // The box's own margins beside the field are left for the layout.
        field->setMinimumWidth(std::min(LineEditWidthFor(*field, field->text()), widest * 9 / 10));
    }
}

std::optional<std::string> AskText(const std::string& prompt, const std::string& caption,
                                   const std::string& initial, QLineEdit::EchoMode echo) {
    QInputDialog dialog;
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.setWindowTitle(CaptionOrDefault(caption));
    dialog.setLabelText(QString::fromStdString(prompt));
    // A prompt may carry a file name or a server's text: shown as it stands,
    // never as markup.
    for (QLabel* label : dialog.findChildren<QLabel*>()) label->setTextFormat(Qt::PlainText);
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setTextEchoMode(echo);
    dialog.setTextValue(QString::fromStdString(initial));
    dialog.setOkButtonText("确定");
    dialog.setCancelButtonText("取消");
    FitInputBox(dialog);
    GiveBoxOwner(dialog);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    std::optional<std::string> typed;
    if (accepted) typed = dialog.textValue().toStdString();
    if (echo != QLineEdit::Normal) {
        if (auto* field = dialog.findChild<QLineEdit*>()) WipeLineEdit(*field);
    }
    return typed;
}

std::optional<std::string> AskFile(const store::FileDialogRequest& request, bool save) {
    QFileDialog dialog(nullptr, QString::fromStdString(request.title),
                       QString::fromStdString(request.start_folder));
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    // The programs decide what becomes of a chosen file that exists (an
    // export adds to it, a new bank is merged into it); a question about
    // replacing it would threaten what never happens, and refusing it would
    // keep the dialog from ever returning that file.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    const QStringList filters = ToQtNameFilters(request.filter);
    if (!filters.isEmpty()) dialog.setNameFilters(filters);
    if (!request.default_extension.empty()) {
        dialog.setDefaultSuffix(QString::fromStdString(request.default_extension));
    }
    if (!request.start_name.empty()) dialog.selectFile(QString::fromStdString(request.start_name));
    GiveBoxOwner(dialog);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty()) return std::nullopt;
    return QFile::encodeName(chosen.first()).toStdString();
}

}  // namespace

int QtDialogs::Message(const std::string& text, const std::string& caption, int style,
                       int timeout_ms) {
    FittedMessageBox box(IconFor(style), CaptionOrDefault(caption), QString::fromStdString(text),
                         QMessageBox::NoButton);
    box.setWindowModality(Qt::ApplicationModal);
    box.setTextFormat(Qt::PlainText);
    const std::vector<BoxButton> buttons = ButtonsFor(style);
    std::map<QAbstractButton*, int> answers;
    std::vector<QPushButton*> added;
    for (const BoxButton& b : buttons) {
        QPushButton* button = box.addButton(QString::fromUtf8(b.text), b.role);
        answers[button] = b.answer;
        added.push_back(button);
    }
    const std::size_t default_index = static_cast<std::size_t>((style >> 8) & 0xF);
    box.setDefaultButton(added[default_index < added.size() ? default_index : 0]);
    GiveBoxOwner(box);

    bool timed_out = false;
    if (timeout_ms > 0) {
        QTimer::singleShot(timeout_ms, &box, [&box, &timed_out] {
            timed_out = true;
            box.done(0);
        });
    }
    box.exec();
    if (timed_out) return store::answer::kTimedOut;
    const auto found = answers.find(box.clickedButton());
    if (found != answers.end()) return found->second;
    // Closed by the window manager: the box's escape answer, as Cancel or OK.
    return buttons.size() == 1 ? buttons.front().answer : store::answer::kCancel;
}

std::optional<std::string> QtDialogs::Input(const std::string& prompt, const std::string& caption,
                                            const std::string& initial) {
    return AskText(prompt, caption, initial, QLineEdit::Normal);
}

std::optional<std::string> QtDialogs::PasswordInput(const std::string& prompt,
                                                    const std::string& caption) {
    return AskText(prompt, caption, "", QLineEdit::Password);
}

std::optional<std::string> QtDialogs::OpenFile(const store::FileDialogRequest& request) {
    return AskFile(request, false);
}

std::optional<std::string> QtDialogs::SaveFile(const store::FileDialogRequest& request) {
    return AskFile(request, true);
}

}  // namespace platform
