/*
 * Finds word processor commands from several sources in a fixed order of precedence and starts the
 * first one that launches, detached from this program.
 */
#include "platform/word_processor.h"

#include <QProcess>

#include "platform/gbk_qt.h"
#include "store/program_settings.h"

namespace platform {
namespace {

QStringList& ChosenCommands() {
    static QStringList commands;
    return commands;
}

// Splits on ';' and trims each entry, dropping empty ones: " wps ; ;lowriter" gives "wps" and
// "lowriter".
QStringList CommandList(const QString& text) {
    QStringList commands;
    for (const QString& entry : text.split(';', Qt::SkipEmptyParts)) {
        if (!entry.trimmed().isEmpty()) commands << entry.trimmed();
    }
    return commands;
}

}  // namespace

// Commands set in the program win, then the environment variable, then the GBK-encoded setting,
// then the built-in list.
QStringList WordProcessorCommands() {
    if (!ChosenCommands().isEmpty()) return ChosenCommands();
    QStringList commands = CommandList(qEnvironmentVariable(kWordProcessorsVariable));
    if (!commands.isEmpty()) return commands;
    commands = CommandList(
        FromGbk(store::ReadProgramSetting(kWordProcessorsSection, kWordProcessorsKey, "")));
    if (!commands.isEmpty()) return commands;
    return {"lowriter", "libreoffice --writer", "soffice --writer", "wps"};
}

void SetWordProcessorCommands(const QStringList& commands) { ChosenCommands() = commands; }

bool StartWordProcessor() {
    for (const QString& command : WordProcessorCommands()) {
        // The first word is the program and the rest are its arguments; a command that fails to
        // start passes to the next.
        QStringList words = QProcess::splitCommand(command);
        if (words.isEmpty()) continue;
        const QString program = words.takeFirst();
        if (QProcess::startDetached(program, words)) return true;
    }
    return false;
}

}  // namespace platform
