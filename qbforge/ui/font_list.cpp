#include "ui/font_list.h"

#include <QFontDatabase>

#include <string>
#include <vector>

#include "core/sort_texts.h"
#include "platform/designed_fonts.h"
#include "platform/gbk_qt.h"

namespace qbforge {
namespace {

const QString kSongTi = QString::fromUtf8("宋体");

int IndexOfStandIn(const QComboBox& combo) {
    for (int i = 0; i < combo.count(); ++i) {
        if (combo.itemText(i).startsWith(kSongTi)) return i;
    }
    // The face that stands in for 宋体 in the windows, so that the editor
    // starts in the font the rest of the program shows.
    for (const QString& face : platform::SongFaces()) {
        const int i = combo.findText(face);
        if (i >= 0) return i;
    }
    for (int i = 0; i < combo.count(); ++i) {
        const QList<QFontDatabase::WritingSystem> systems =
            QFontDatabase::writingSystems(combo.itemText(i));
        if (systems.contains(QFontDatabase::SimplifiedChinese)) return i;
    }
    return -1;
}

}  // namespace

QStringList SortedFontNames(const QStringList& names) {
    // Sorted by their GBK bytes, listed by their own names: a name with
    // characters GBK lacks must still name its font.
    std::vector<std::string> keys;
    QStringList unsorted;
    for (const QString& name : names) {
        if (name.isEmpty()) continue;
        keys.push_back(platform::ToGbk(name));
        unsorted << name;
    }
    std::vector<std::string> sorted_keys = keys;
    SortTexts(sorted_keys);
    std::vector<bool> taken(keys.size(), false);
    QStringList sorted;
    for (const std::string& key : sorted_keys) {
        for (size_t i = 0; i < keys.size(); ++i) {
            if (!taken[i] && keys[i] == key) {
                taken[i] = true;
                sorted << unsorted[static_cast<qsizetype>(i)];
                break;
            }
        }
    }
    return sorted;
}

void FillFontList(QComboBox& combo, const QStringList& names) {
    combo.clear();
    const QStringList sorted = SortedFontNames(names);
    for (int i = 0; i < sorted.size(); ++i) combo.addItem(sorted[i], i);
    combo.setCurrentIndex(IndexOfStandIn(combo));
}

void FillFontList(QComboBox& combo) { FillFontList(combo, QFontDatabase::families()); }

}  // namespace qbforge
