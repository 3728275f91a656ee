/*
 * Builds the export group box with its target and duplicate checks, four scope radios, the
 * score-change group and the buttons, and reads them into an ExportRequest. Two radio classes have
 * captions with gaps: the count and score boxes are created with empty geometry and moved into
 * those gaps by PlaceInGaps. ShowTargetKind re-captions the scope radios and hides the score group
 * for a bank target. Request passes every box on as GBK text without parsing it. Finally, the
 * group's caption letter spacing is tightened until the caption fits.
 */
#include "ui/export_group.h"

#include <QStyle>
#include <QStyleOptionGroupBox>

#include <algorithm>

#include <vector>

#include "platform/gbk_qt.h"
#include "platform/line_edit_width.h"
#include "ui/design_controls.h"
#include "ui/gap_caption_radio.h"

namespace qbforge {
namespace {

// The three lines are joined with "\n" into one caption. The five count boxes take its gaps in
// caption order: single, multiple, true/false, fill-in, subjective, matching kCountNames.
constexpr const char* kRandomLines[3] = {
    "从[单选题]中选      条，从[多选题]中选      条",
    "从[判断题]中选      条，从[填空题]中选      条",
    "从[主观题]中选      条 随机选择导出。",
};
// Starting gap widths: count gaps can widen below, while the score gaps stay at 40.
constexpr int kCountGapWidth = 34;
constexpr int kScoreGapWidth = 40;
// 统计 writes the bank's counts into the count boxes: a bank of up to
// 999,999 questions of one type shows whole in them.
constexpr int kCountDigits = 6;

// The boxes stand in the gaps of their radio's caption, in order.
void PlaceInGaps(const GapCaptionRadio& radio, const std::vector<QLineEdit*>& boxes) {
    // Only min(boxes, gaps) pairs are placed, and any extra boxes or gaps are left alone. raise
    // puts each box above its sibling radio so it is drawn over the caption.
    const QVector<QRect> gaps = radio.GapRects();
    for (size_t i = 0; i < boxes.size() && i < static_cast<size_t>(gaps.size()); ++i) {
        boxes[i]->setGeometry(gaps[static_cast<qsizetype>(i)]);
        boxes[i]->raise();
    }
}

// The caption is drawn a little tighter until it fits inside the frame with
// the margin it has on the left; the controls keep the font they were
// designed in.
void TightenCaptionToFit(QGroupBox& group) {
    QFont controls_font = group.font();
    // Set, not inherited: the children keep it when the group's font changes.
    controls_font.setLetterSpacing(QFont::AbsoluteSpacing, controls_font.letterSpacing());
    for (QWidget* child : group.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        child->setFont(controls_font);
    }
    QFont caption_font = controls_font;
    // Spacing is tried at 0, -0.25, and so on down to -2.0, nine steps. With label.left 8 and
    // width 436, the loop stops once label.right is below 428. If no step fits, the caption stays
    // at -2.0.
    for (qreal spacing = 0; spacing >= -2.0; spacing -= 0.25) {
        caption_font.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
        group.setFont(caption_font);
        QStyleOptionGroupBox option;
        option.initFrom(&group);
        option.text = group.title();
        option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
        const QRect label =
            group.style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, &group);
        if (label.right() < group.width() - label.left()) return;
    }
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

    auto* random_radio = Named(
        new GapCaptionRadio(U8(kRandomLines[0]) + "\n" + U8(kRandomLines[1]) + "\n" +
                                U8(kRandomLines[2]),
                            kCountGapWidth, this),
        "单选框_导出_随机导出", {8, 38, 400, 58});
    random = random_radio;
    static const char* const kCountNames[5] = {"编辑框_单选题随机条数", "编辑框_多选题随机条数",
                                               "编辑框_判断题随机条数", "编辑框_填空题随机条数",
                                               "编辑框_主观题随机条数"};
    for (size_t i = 0; i < random_counts.size(); ++i) {
        // Empty geometry here; the boxes get their rectangles only from PlaceInGaps after the gap
        // width is settled.
        random_counts[i] = MakeEdit(this, kCountNames[i], "0", {});
        random_counts[i]->setAlignment(Qt::AlignCenter);
    }
    // Designed narrower than a five-digit count needs; the gaps grow inside
    // the radio's own width.
    random_radio->SetGapWidth(
        std::max(kCountGapWidth, platform::LineEditWidthFor(*random_counts[0], QString(kCountDigits, '0'))));
    PlaceInGaps(*random_radio, {random_counts.begin(), random_counts.end()});

    search_result = MakeRadio(this, "单选框_导出当前的搜索结果", "导出当前的搜索结果到考试库",
                              {8, 98, 196, 20});
    all = MakeRadio(this, "单选框_导出当前库中所有数据", "导出所有的数据到考试库", {8, 118, 196, 20});
    checked = MakeRadio(this, "单选框_导出当前表中打勾的数据", "导出打勾的数据到考试库",
                        {8, 138, 196, 20});
    // One exclusive group: clicking the selected radio keeps it selected,
    // whatever radio class each of them is.
    scopes = new QButtonGroup(this);
    scopes->setExclusive(true);
    for (QRadioButton* scope : {random, search_result, all, checked}) {
        // The group holds both GapCaptionRadio and plain radios, so one click exclusion covers all
        // four scopes.
        scopes->addButton(scope);
    }
    // The defaults are to export all data, keep the scores, a unified score of "4" and a factor of
    // "1".
    all->setChecked(true);

    score_group = MakeGroup(this, "分组框_分值改变", "导出后分值变化", {208, 96, 220, 78});
    score_kept = MakeRadio(score_group, "单选框_分值不变", "分值不变", {8, 16, 200, 18});
    auto* unified_radio = Named(new GapCaptionRadio(U8("分值统一为：　　分"), kScoreGapWidth, score_group),
                                "单选框_分值统一为", {8, 35, 204, 20});
    auto* scaled_radio =
        Named(new GapCaptionRadio(U8("分值按比例调整为：　　倍"), kScoreGapWidth, score_group),
              "单选框_分值按比例调整", {8, 55, 204, 20});
    score_unified = unified_radio;
    score_scaled = scaled_radio;
    score_kept->setChecked(true);
    // Like the count boxes, these two get their place from their radio's single gap.
    unified_score = MakeEdit(score_group, "编辑框_分值", "4", {});
    score_factor = MakeEdit(score_group, "编辑框_分值比例", "1", {});
    PlaceInGaps(*unified_radio, {unified_score});
    PlaceInGaps(*scaled_radio, {score_factor});

    start = MakeButton(this, "按钮_开始导出", "开始导出", {8, 180, 80, 24});
    statistics = MakeButton(this, "按钮_统计1", "统计", {94, 180, 60, 24});
    encrypt = MakeButton(this, "按钮_加密考试库", "加密考试库", {160, 180, 96, 24});
    about = MakeButton(this, "按钮_about", "关于", {262, 180, 60, 24});
    // This runs last because it fixes the font of each direct child existing now; children made
    // later would inherit the tightened caption font.
    TightenCaptionToFit(*this);
}

// The captions follow the to_bank check only when this is called. For a bank the score group is
// hidden, though Request still reads its boxes.
void ExportGroup::ShowTargetKind() {
    const bool bank = to_bank->isChecked();
    search_result->setText(bank ? U8("导出当前的搜索结果到目的题库") : U8("导出当前的搜索结果到考试库"));
    all->setText(bank ? U8("导出库中所有数据到目的题库") : U8("导出库中所有数据到考试库"));
    checked->setText(bank ? U8("导出表中打勾的数据到目的题库") : U8("导出表中打勾的数据到考试库"));
    score_group->setVisible(!bank);
}

// A scope of nullopt means no scope radio is checked. The to_bank and duplicate checks are read as
// shown.
ExportRequest ExportGroup::Request() const {
    ExportRequest request;
    request.to_bank = to_bank->isChecked();
    // The scope radios are tested in this order.
    request.scope = random->isChecked()          ? ExportScope::kRandom
                    : search_result->isChecked() ? ExportScope::kSearchResult
                    : all->isChecked()           ? ExportScope::kAll
                    : checked->isChecked()       ? std::optional(ExportScope::kChecked)
                                                 : std::nullopt;
    for (size_t i = 0; i < random_counts.size(); ++i) {
        // The counts go on as GBK text, whatever was typed; nothing here parses or bounds them.
        request.random_counts[i] = platform::ToGbk(random_counts[i]->text());
    }
    request.remove_duplicates = remove_duplicates->isChecked();
    // kKeep is the fallback whenever neither the unified nor the scaled radio is checked, whether
    // or not 分值不变 is.
    request.score_rule = score_unified->isChecked()  ? ScoreRule::kUnified
                         : score_scaled->isChecked() ? ScoreRule::kScaled
                                                     : ScoreRule::kKeep;
    request.unified_score = platform::ToGbk(unified_score->text());
    request.score_factor = platform::ToGbk(score_factor->text());
    return request;
}

}  // namespace qbforge
