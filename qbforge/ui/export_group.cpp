#include "ui/export_group.h"

#include <QFontMetrics>
#include <QStyle>
#include <QStyleOptionButton>

#include "platform/gbk_qt.h"
#include "ui/design_controls.h"

namespace qbforge {
namespace {

constexpr const char* kRandomLines[3] = {
    "从[单选题]中选      条，从[多选题]中选      条",
    "从[判断题]中选      条，从[填空题]中选      条",
    "从[主观题]中选      条 随机选择导出。",
};
constexpr const char* kGap = "      ";

// Where the text of a radio button or check box starts, from its left edge.
int TextIndent(const QAbstractButton& button, QStyle::PixelMetric indicator) {
    const QStyle* style = button.style();
    return style->pixelMetric(indicator, nullptr, &button) +
           style->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, nullptr, &button);
}

// A box standing in the gap of full-width spaces of a one-line caption.
void PlaceInGap(QRadioButton& radio, QLineEdit& box, const QString& before, const QString& gap) {
    const QFontMetrics metrics(radio.font());
    const int left = radio.x() + TextIndent(radio, QStyle::PM_ExclusiveIndicatorWidth) +
                     metrics.horizontalAdvance(before);
    box.setGeometry(left, radio.y() + 1, std::max(30, metrics.horizontalAdvance(gap)),
                    radio.height() - 2);
    box.raise();
}

}  // namespace

ExportGroup::ExportGroup(QWidget* parent, QRect geometry)
    : QGroupBox(U8("数据导出（导出为“考试库”文件后，把产生的edt及edb文件复制到考生端即可。）"),
                parent) {
    Named(this, "分组框_数据库导出", geometry);
    to_bank = MakeCheck(this, "选择框_导出到题库还是考试库", "导出到题库还是考试库（选中为题库）",
                        false, {8, 16, 236, 22});
    remove_duplicates = MakeCheck(this, "选择框_去除重复数据", "去除重复数据", false,
                                  {300, 16, 128, 22});

    random = MakeRadio(this, "单选框_导出_随机导出", "", {8, 38, 330, 58});
    random->setText(U8(kRandomLines[0]) + "\n" + U8(kRandomLines[1]) + "\n" + U8(kRandomLines[2]));
    static const char* const kCountNames[5] = {"编辑框_单选题随机条数", "编辑框_多选题随机条数",
                                               "编辑框_判断题随机条数", "编辑框_填空题随机条数",
                                               "编辑框_主观题随机条数"};
    for (size_t i = 0; i < random_counts.size(); ++i) {
        random_counts[i] = MakeEdit(this, kCountNames[i], "0", {});
        random_counts[i]->setAlignment(Qt::AlignCenter);
    }
    PlaceRandomCounts();

    search_result = MakeRadio(this, "单选框_导出当前的搜索结果", "导出当前的搜索结果到考试库",
                              {8, 98, 196, 20});
    all = MakeRadio(this, "单选框_导出当前库中所有数据", "导出所有的数据到考试库", {8, 118, 196, 20});
    checked = MakeRadio(this, "单选框_导出当前表中打勾的数据", "导出打勾的数据到考试库",
                        {8, 138, 196, 20});
    all->setChecked(true);

    score_group = MakeGroup(this, "分组框_分值改变", "导出后分值变化", {208, 96, 220, 78});
    score_kept = MakeRadio(score_group, "单选框_分值不变", "分值不变", {8, 16, 200, 18});
    score_unified = MakeRadio(score_group, "单选框_分值统一为", "分值统一为：　　分", {8, 36, 200, 18});
    score_scaled = MakeRadio(score_group, "单选框_分值按比例调整", "分值按比例调整为：　　倍",
                             {8, 56, 200, 18});
    score_kept->setChecked(true);
    unified_score = MakeEdit(score_group, "编辑框_分值", "4", {});
    score_factor = MakeEdit(score_group, "编辑框_分值比例", "1", {});
    PlaceInGap(*score_unified, *unified_score, U8("分值统一为："), U8("　　"));
    PlaceInGap(*score_scaled, *score_factor, U8("分值按比例调整为："), U8("　　"));

    start = MakeButton(this, "按钮_开始导出", "开始导出", {8, 180, 80, 24});
    statistics = MakeButton(this, "按钮_统计1", "统计", {94, 180, 60, 24});
    encrypt = MakeButton(this, "按钮_加密考试库", "加密考试库", {160, 180, 96, 24});
    about = MakeButton(this, "按钮_about", "关于", {262, 180, 60, 24});
}

void ExportGroup::PlaceRandomCounts() {
    // The five boxes stand in the gaps of the caption's three lines, in order.
    const QFontMetrics metrics(random->font());
    const int indent = TextIndent(*random, QStyle::PM_ExclusiveIndicatorWidth);
    const int line_height = metrics.lineSpacing();
    const int top = random->y() + (random->height() - 3 * line_height) / 2;
    size_t box = 0;
    for (int line = 0; line < 3; ++line) {
        const QString text = U8(kRandomLines[line]);
        qsizetype from = 0;
        while (box < random_counts.size()) {
            const qsizetype gap = text.indexOf(U8(kGap), from);
            if (gap < 0) break;
            const int left = random->x() + indent + metrics.horizontalAdvance(text.left(gap));
            random_counts[box]->setGeometry(left, top + line * line_height,
                                            std::max(28, metrics.horizontalAdvance(U8(kGap))),
                                            line_height);
            random_counts[box]->raise();
            ++box;
            from = gap + 1;
        }
    }
}

void ExportGroup::ShowTargetKind() {
    const bool bank = to_bank->isChecked();
    search_result->setText(bank ? U8("导出当前的搜索结果到目的题库") : U8("导出当前的搜索结果到考试库"));
    all->setText(bank ? U8("导出库中所有数据到目的题库") : U8("导出库中所有数据到考试库"));
    checked->setText(bank ? U8("导出表中打勾的数据到目的题库") : U8("导出表中打勾的数据到考试库"));
    score_group->setVisible(!bank);
}

ExportRequest ExportGroup::Request() const {
    ExportRequest request;
    request.to_bank = to_bank->isChecked();
    // The scope radios are tested in this order.
    request.scope = random->isChecked()          ? ExportScope::kRandom
                    : search_result->isChecked() ? ExportScope::kSearchResult
                    : all->isChecked()           ? ExportScope::kAll
                                                 : ExportScope::kChecked;
    for (size_t i = 0; i < random_counts.size(); ++i) {
        request.random_counts[i] = platform::ToGbk(random_counts[i]->text());
    }
    request.remove_duplicates = remove_duplicates->isChecked();
    request.score_rule = score_unified->isChecked()  ? ScoreRule::kUnified
                         : score_scaled->isChecked() ? ScoreRule::kScaled
                                                     : ScoreRule::kKeep;
    request.unified_score = platform::ToGbk(unified_score->text());
    request.score_factor = platform::ToGbk(score_factor->text());
    return request;
}

}  // namespace qbforge
