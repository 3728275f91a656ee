/*
 * Builds the search group's controls at fixed design positions and exposes them as public members
 * for the work window to connect. The only logic it keeps is showing the range end field for
 * number-range searches and packing the current terms into a SearchRequest, with texts converted
 * to GBK.
 */
#include "ui/search_group.h"

#include "platform/gbk_qt.h"
#include "ui/design_controls.h"

namespace qbforge {

SearchGroup::SearchGroup(QWidget* parent, QRect geometry) : QGroupBox(U8("搜索框"), parent) {
    Named(this, "分组框_搜索", geometry);
    open_bank = MakeButton(this, "按钮_打开老题库", "打开老题库", {8, 18, 88, 24});
    new_bank = MakeButton(this, "按钮_新建题库", "建立新题库", {100, 18, 88, 24});
    field = MakeCombo(this, "组合框_搜索选项",
                      {U8("按“标题”搜索"), U8("按“编号段”搜索"), U8("按“题目内容”搜索"),
                       U8("无条件搜索")},
                      0, {192, 18, 150, 24});
    statistics = MakeButton(this, "按钮_统计", "统计", {346, 18, 82, 24});

    begin = MakeEdit(this, "编辑框_查询begin", "*", {8, 48, 198, 22});
    separator = MakeLabel(this, "标签_搜索分隔符", "－－", {208, 48, 24, 22});
    separator->setAlignment(Qt::AlignCenter);
    end = MakeEdit(this, "编辑框_查询end", "*", {234, 48, 194, 22});
    // Hidden at the start to match the first field choice; the signal is connected only after the
    // combo is set, so OnFieldChanged does not run for that first choice.
    separator->hide();
    end->hide();

    type = MakeCombo(this, "组合框_题目类型",
                     {U8("全部类型"), U8("单选题"), U8("多选题"), U8("判断题"), U8("填空题"),
                      U8("主观题")},
                     0, {8, 78, 96, 24});
    exact = MakeCheck(this, "选择框_精确查找", "精确查找", false, {112, 78, 84, 24});
    append = MakeCheck(this, "选择框_结果附加", "附加到列表", false, {200, 78, 100, 24});
    query = MakeButton(this, "查询按钮", "开始查询", {346, 78, 82, 24});
    // Enter on the focused query button runs the query.
    query->setAutoDefault(true);

    connect(field, &QComboBox::currentIndexChanged, this, &SearchGroup::OnFieldChanged);
}

void SearchGroup::OnFieldChanged(int index) {
    const bool range = index == kSearchByNumberRange;
    separator->setVisible(range);
    end->setVisible(range);
}

SearchRequest SearchGroup::Request() const {
    SearchRequest request;
    request.field = field->currentIndex();
    request.begin = platform::ToGbk(begin->text());
    // The end text is read even while hidden, so it still holds whatever was typed before.
    request.end = platform::ToGbk(end->text());
    request.exact = exact->isChecked();
    request.type_index = type->currentIndex();
    return request;
}

}  // namespace qbforge
