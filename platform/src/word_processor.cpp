#include "platform/word_processor.h"

#include <QProcess>

namespace platform {
namespace {

QStringList& ChosenCommands() {
    static QStringList commands;
    return commands;
}

}  // namespace

QStringList WordProcessorCommands() {
    if (!ChosenCommands().isEmpty()) return ChosenCommands();
    const QString variable = qEnvironmentVariable(kWordProcessorsVariable).trimmed();
    if (!variable.isEmpty()) {
        QStringList commands;
        for (const QString& entry : variable.split(';', Qt::SkipEmptyParts)) {
            if (!entry.trimmed().isEmpty()) commands << entry.trimmed();
        }
        if (!commands.isEmpty()) return commands;
    }
    return {"lowriter", "libreoffice --writer", "soffice --writer", "wps"};
}

void SetWordProcessorCommands(const QStringList& commands) { ChosenCommands() = commands; }

bool StartWordProcessor() {
    for (const QString& command : WordProcessorCommands()) {
        QStringList words = QProcess::splitCommand(command);
        if (words.isEmpty()) continue;
        const QString program = words.takeFirst();
        if (QProcess::startDetached(program, words)) return true;
    }
    return false;
}

}  // namespace platform
