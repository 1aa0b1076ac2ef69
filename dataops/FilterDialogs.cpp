// The custom and top-10 filter dialogs.
#include "dataops/FilterDialogs.h"

#include <algorithm>

namespace kiv {

// ---- Field holders ----

void TFilterChoice::SetItemIndex(int Value) {
    FItemIndex = Value >= 0 && Value < static_cast<int>(FItems.size()) ? Value : -1;
}

void TFilterCounter::SetPosition(int Value) { FPosition = std::max(Value, FMin); }

// ---- Dialogs ----

namespace {

// The conditions of the custom filter, in the order the column stores them.
std::vector<WideString> conditionItems() {
    return {u"",     u"等于",       u"不等于", u"大于",       u"大于或等于", u"小于",  u"小于或等于",
            u"始于", u"并非起始于", u"止于",   u"并非结束于", u"包含",       u"不包含"};
}

}  // namespace

TfrmCustomFilter::TfrmCustomFilter(TComponent* AOwner)
    : TForm(AOwner), cbbOption1(conditionItems()), cbbOption2(conditionItems()) {
    SetCaption(u"自定义自动筛选方式");
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    cbbOption1.SetItemIndex(0);
    cbbOption2.SetItemIndex(0);
    rdbAnd.SetChecked(true);
}

TfrmFilterTop10::TfrmFilterTop10(TComponent* AOwner)
    : TForm(AOwner), cbbOption({u"最大", u"最小"}), udValue(0), cbbRange({u"项", u"百分比"}) {
    SetCaption(u"自动筛选前 10 个");
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    cbbOption.SetItemIndex(0);
    udValue.SetPosition(10);
    cbbRange.SetItemIndex(0);
}

}  // namespace kiv
