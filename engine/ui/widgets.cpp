/*
 * Turns pointer input and code calls into state changes on buttons, toggles, sliders and
 * dropdowns, then reports them. For the controls that hold a value, the setter stops if nothing
 * changed, stores the new value, updates the linked visual and only then notifies. Notification
 * goes first to a copy of the code handlers, then through runSceneCalls() to operations named in
 * scene data, with the value passed as text. Values loaded through describe() bypass the setters,
 * so awake() or onEnable() brings the visuals into line without notifying.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/ui.h"

namespace eng {

void runSceneCalls(Component& self, std::string_view field, const std::vector<std::string>& entries,
                   const std::string* value) {
    // A handler may load a scene or switch this widget off: run a copy.
    const std::vector<std::string> calls = entries;
    for (const std::string& entry : calls) {
        // The last colon splits the entry, so a path may itself hold colons: "A:B/Door:Open" gives
        // path "A:B/Door" and operation "Open". A bad entry is logged and skipped, and the later
        // ones still run.
        const size_t colon = entry.rfind(':');
        if (colon == std::string::npos || colon == 0 || colon + 1 == entry.size()) {
            logWarn(self.typeInfo().name, " on '", self.object().path(), "': field '", field, "' entry '", entry,
                    "' is not \"object/path:Operation\"; skipped");
            continue;
        }
        const std::string path = entry.substr(0, colon), op = entry.substr(colon + 1);
        SceneObject* target = self.engine().find(path);
        if (!target) {
            logWarn(self.typeInfo().name, " on '", self.object().path(), "': field '", field, "' entry '", entry,
                    "': no active object '", path, "'");
            continue;
        }
        bool called = false;
        // Components are tried in order until one accepts the operation, so if two on the same
        // object offer it, only the earlier one runs.
        for (size_t i = 0; i < target->components().size() && !called; ++i)
            called = self.engine().callOp(*target->components()[i], op, value);
        if (!called)
            logWarn(self.typeInfo().name, " on '", self.object().path(), "': field '", field, "' entry '", entry,
                    "': '", path, "' has no operation '", op, "'");
    }
}

namespace {
std::string floatText(float v) {
    char buf[32];
    // Nine significant digits are enough to read back the same float; 0.1f becomes "0.100000001".
    std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(v));
    return buf;
}
}  // namespace

// --- Button ------------------------------------------------------------------------------------

void Button::describe(Fields& f) {
    describeSelectable(f);
    f.field("onClick", onClickCalls);
    // The operation reaches click() directly, without the operable() test that a pointer click
    // passes through.
    f.op("Press", &Button::click);
}

int Button::addOnClick(std::function<void()> fn) {
    m_onClick.emplace_back(m_nextId, std::move(fn));
    // The id returned is the one stored with the handler. The counter only goes up, so removing a
    // handler does not free its id for a later one.
    return m_nextId++;
}

void Button::removeOnClick(int id) {
    std::erase_if(m_onClick, [id](const auto& p) { return p.first == id; });
}

void Button::onPointerDown(const PointerEvent&) { m_pressed = operable(); }
void Button::onPointerUp(const PointerEvent&) { m_pressed = false; }

void Button::onPointerClick(const PointerEvent&) {
    if (operable()) click();
}

void Button::click() {
    // A handler may add or remove handlers, or deactivate this button: run a copy.
    const auto handlers = m_onClick;
    // Because the loop walks the copy, a handler removed during this click still runs once more,
    // and one added now waits for the next click.
    for (const auto& [id, fn] : handlers)
        if (fn) fn();
    runSceneCalls(*this, "onClick", onClickCalls, nullptr);
}

// --- Toggle ------------------------------------------------------------------------------------

std::vector<Toggle*> ToggleGroup::activeMembers() const {
    // The result is a separate list, so apply() can loop over it while handlers make toggles join
    // or leave the group. Disabled toggles are left out and keep their state when another member
    // turns on.
    std::vector<Toggle*> out;
    for (const Ref<Toggle>& r : m_members)
        if (Toggle* t = r.get(); t && t->isActiveAndEnabled()) out.push_back(t);
    return out;
}

void Toggle::describe(Fields& f) {
    describeSelectable(f);
    f.field("isOn", m_isOn);
    f.field("group", group);
    f.optional("group");  // a toggle on its own belongs to no group
    f.field("checkmark", checkmark);
    f.field("onValueChanged", onValueChangedCalls);
}

void Toggle::onEnable() {
    // Joins the group now that the toggle is active; setGroup() does not register an inactive one.
    setGroup(group.get());
    if (checkmark) checkmark->setActive(m_isOn);
}

void Toggle::onDisable() {
    if (m_registered) {
        // The same sweep drops references to toggles that no longer exist. The group field stays
        // set, so onEnable() can join again.
        std::erase_if(m_registered->m_members, [this](const Ref<Toggle>& r) { return !r || r.get() == this; });
        m_registered = nullptr;
    }
}

void Toggle::setGroup(ToggleGroup* g) {
    if (m_registered && m_registered != g)
        std::erase_if(m_registered->m_members, [this](const Ref<Toggle>& r) { return !r || r.get() == this; });
    group = g;
    m_registered = nullptr;
    if (g && isActiveAndEnabled()) {
        // Enabling again or setting the same group twice must not list this toggle twice.
        if (std::none_of(g->m_members.begin(), g->m_members.end(),
                         [this](const Ref<Toggle>& r) { return r.get() == this; }))
            g->m_members.emplace_back(this);
        m_registered = g;
    }
}

int Toggle::addOnValueChanged(std::function<void(bool)> fn) {
    m_onChanged.push_back(std::move(fn));
    // Returns the number of handlers after the addition, so the first one gets 1.
    return static_cast<int>(m_onChanged.size());
}

void Toggle::setIsOn(bool on) { apply(on, true); }

// The early return and the store before any callback keep nested calls finite. With A on and B
// turned on in one group, B is stored as on, A is switched off and its handlers get false, then
// B's handlers get true. The others are told even when notify is false, since they go through
// setIsOn().
void Toggle::apply(bool on, bool notify) {
    if (on == m_isOn) return;
    m_isOn = on;
    if (checkmark) checkmark->setActive(on);
    if (on)
        if (ToggleGroup* g = group.get())
            for (Toggle* other : g->activeMembers())
                if (other != this && other->m_isOn) other->setIsOn(false);
    if (!notify) return;
    const auto handlers = m_onChanged;
    for (const auto& fn : handlers)
        if (fn) fn(on);
    const std::string value = on ? "1" : "0";
    runSceneCalls(*this, "onValueChanged", onValueChangedCalls, &value);
}

void Toggle::onPointerClick(const PointerEvent&) {
    if (!operable()) return;
    // In a group that must keep one on, pressing the one that is on leaves it on.
    if (m_isOn && group && !group->allowSwitchOff) return;
    setIsOn(!m_isOn);
}

// --- Slider ------------------------------------------------------------------------------------

void Slider::describe(Fields& f) {
    describeSelectable(f);
    f.field("minValue", minValue);
    f.field("maxValue", maxValue);
    f.field("wholeNumbers", wholeNumbers);
    f.field("direction", direction);
    f.field("value", m_value);
    f.field("onValueChanged", onValueChangedCalls);
    f.field("fill", fill);
}

void Slider::awake() {
    if (minValue > maxValue) {
        logWarn("Slider on '", object().path(), "': field 'minValue' ", minValue, " is above 'maxValue' ", maxValue,
                "; swapped");
        // Swapped before fitting, so that a normalized 0 stands for the lower bound.
        std::swap(minValue, maxValue);
    }
    const float fitted = fit(m_value);
    // Rounding inside the range is silent; leaving the range is not. With whole numbers from 0 to
    // 10, 3.4 becomes 3 without a message, while 12 becomes 10 with a warning. NaN fails both
    // comparisons, so it warns too.
    if (fitted != m_value && !(wholeNumbers && m_value >= minValue && m_value <= maxValue))
        logWarn("Slider on '", object().path(), "': field 'value' ", m_value, " outside [", minValue, ", ", maxValue,
                "]; clamped");
    m_value = fitted;
    if (Image* img = fill.get()) img->setFillAmount(normalizedValue());
}

float Slider::fit(float v) const {
    if (std::isnan(v)) v = minValue;
    // The bounds are ordered again here because std::clamp needs low before high and the fields
    // can change after awake().
    const float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    v = std::clamp(v, lo, hi);
    // Rounding can step past a fractional bound, hence the second clamp: from 0.5 to 3.7, a value
    // of 3.7 rounds to 4 and comes back to 3.
    if (wholeNumbers) v = std::clamp(std::round(v), std::ceil(lo), std::floor(hi));
    return v;
}

void Slider::setValue(float v) {
    const float nv = fit(v);
    // Compared after fitting, so a drag that stays within one whole-number step, or pushes past an
    // end already reached, notifies nobody.
    if (nv == m_value) return;
    m_value = nv;
    if (Image* img = fill.get()) img->setFillAmount(normalizedValue());
    const auto handlers = m_onChanged;
    for (const auto& fn : handlers)
        if (fn) fn(nv);
    const std::string value = floatText(nv);
    runSceneCalls(*this, "onValueChanged", onValueChangedCalls, &value);
}

float Slider::normalizedValue() const {
    // Equal bounds would divide by zero, so such a slider reads as 0.
    return maxValue == minValue ? 0.0f : (m_value - minValue) / (maxValue - minValue);
}

void Slider::setNormalizedValue(float t) { setValue(minValue + (maxValue - minValue) * std::clamp(t, 0.0f, 1.0f)); }

int Slider::addOnValueChanged(std::function<void(float)> fn) {
    m_onChanged.push_back(std::move(fn));
    return static_cast<int>(m_onChanged.size());
}

// Maps the pointer's place along the box to 0..1: with the box from x = 100 to 300, x = 150 gives
// 0.25. Points outside land on the nearest end through the clamp in setNormalizedValue(), and a
// box without extent gives 0.
void Slider::fromPointer(Vec2 p) {
    const UiRect* r = getComponent<UiRect>();
    if (!r) return;
    const UiBox b = r->screenRect();
    const Vec2 s = b.size();
    if (direction == Direction::LeftToRight)
        setNormalizedValue(s.x > 0 ? (p.x - b.min.x) / s.x : 0.0f);
    else
        setNormalizedValue(s.y > 0 ? (p.y - b.min.y) / s.y : 0.0f);
}

void Slider::onPointerDown(const PointerEvent& e) {
    if (operable()) fromPointer(e.position);
}

void Slider::onPointerDrag(const PointerEvent& e) {
    // Tested on each event, so a slider that becomes inoperable during a drag stops following.
    if (operable()) fromPointer(e.position);
}

// --- Dropdown ----------------------------------------------------------------------------------

void Dropdown::describe(Fields& f) {
    describeSelectable(f);
    f.field("options", options);
    f.field("value", m_value);
    f.field("captionText", captionText);
    f.field("onValueChanged", onValueChangedCalls);
}

void Dropdown::awake() {
    const int n = static_cast<int>(options.size());
    if (m_value < 0 || (n > 0 && m_value >= n) || (n == 0 && m_value != 0)) {
        logWarn("Dropdown on '", object().path(), "': field 'value' ", m_value, " outside the ", n,
                " options; clamped");
        m_value = n == 0 ? 0 : std::clamp(m_value, 0, n - 1);
    }
    refreshCaption();
}

void Dropdown::setValue(int v) {
    const int n = static_cast<int>(options.size());
    // With no options the upper bound would be -1, below the lower one, which std::clamp does not
    // allow; the value is then 0.
    v = n == 0 ? 0 : std::clamp(v, 0, n - 1);
    if (v == m_value) return;
    m_value = v;
    refreshCaption();
    const auto handlers = m_onChanged;
    for (const auto& fn : handlers)
        if (fn) fn(v);
    const std::string value = std::to_string(v);
    runSceneCalls(*this, "onValueChanged", onValueChangedCalls, &value);
}

int Dropdown::addOnValueChanged(std::function<void(int)> fn) {
    m_onChanged.push_back(std::move(fn));
    return static_cast<int>(m_onChanged.size());
}

void Dropdown::refreshCaption() {
    // The index is checked again because options may have shrunk since the value was set; the
    // caption is then blank.
    if (Text* t = captionText.get())
        t->text =
            m_value >= 0 && m_value < static_cast<int>(options.size()) ? options[static_cast<size_t>(m_value)] : "";
}

void Dropdown::onPointerClick(const PointerEvent&) {
    if (!operable()) return;
    if (isOpen())
        close();
    else
        open();
}

void Dropdown::open() {
    if (isOpen() || options.empty()) return;
    const UiRect* rect = getComponent<UiRect>();
    Canvas* canvas = rect ? rect->canvas() : nullptr;
    if (!canvas) {
        logWarn("Dropdown on '", object().path(), "': needs a UiRect under a Canvas to open");
        return;
    }
    Engine& e = engine();
    // The list goes last under the canvas so it is drawn, and hit, above the rest of it. Its
    // root is a see-through full-canvas catcher: a press anywhere off the options closes it.
    SceneObject& list = e.createObject("Dropdown List", &canvas->object());
    auto* lr = list.addComponent<UiRect>();
    lr->anchorMin = {0, 0};
    lr->anchorMax = {1, 1};
    lr->sizeDelta = {0, 0};
    list.addComponent<Image>()->color = {0, 0, 0, 0};
    list.addComponent<DropdownBlocker>()->owner = this;

    // The list fills the canvas, so the box is taken in canvas coordinates and items are anchored
    // to the list's (0, 0) corner.
    const UiBox box = rect->canvasRect();
    const Vec2 size = box.size();
    for (size_t i = 0; i < options.size(); ++i) {
        SceneObject& item = e.createObject("Item " + std::to_string(i) + ": " + options[i], &list);
        auto* r = item.addComponent<UiRect>();
        r->anchorMin = r->anchorMax = {0, 0};
        r->pivot = {0, 1};  // top-left corner, options stacked downward under the box
        r->sizeDelta = size;
        // For a box with min.y 200 and height 30, the item tops lie at 200, 170 and 140.
        r->anchoredPosition = {box.min.x, box.min.y - size.y * static_cast<float>(i)};
        item.addComponent<Image>();
        auto* di = item.addComponent<DropdownItem>();
        di->owner = this;
        di->index = static_cast<int>(i);
        SceneObject& label = e.createObject("Label", &item);
        auto* lrect = label.addComponent<UiRect>();
        lrect->anchorMin = {0, 0};
        lrect->anchorMax = {1, 1};
        lrect->sizeDelta = {0, 0};
        label.addComponent<Text>()->text = options[i];
    }
    m_list = &list;
}

void Dropdown::close() {
    SceneObject* list = m_list.get();
    // Forgotten first, so a nested close() finds nothing to do. Destruction can stay pending, so
    // the list is deactivated before it is requested.
    m_list.reset();
    if (!list || list->isDestroyPending()) return;
    list->setActive(false);
    engine().destroy(*list);
}

std::vector<SceneObject*> Dropdown::optionObjects() const {
    std::vector<SceneObject*> out;
    // Only direct children are returned: the items, not the labels beneath them.
    if (SceneObject* l = m_list.get())
        for (SceneObject* c : l->children()) out.push_back(c);
    return out;
}

void DropdownItem::onPointerClick(const PointerEvent&) {
    Dropdown* d = owner.get();
    if (!d || !d->operable()) return;
    // Handlers run before the list closes. Picking the current option changes nothing and just
    // closes it.
    d->setValue(index);
    d->close();
}

void DropdownBlocker::onPointerClick(const PointerEvent&) {
    if (Dropdown* d = owner.get()) d->close();
}

}  // namespace eng

namespace eng {

bool touchOnRect(const Input& input, const SceneObject& obj, TouchPhase phase, bool firstOnly) {
    const UiRect* rect = obj.getComponent<UiRect>();
    if (!rect) return false;
    const UiBox box = rect->screenRect();
    for (const Touch& t : input.touches()) {
        if (t.phase == phase && box.contains(t.position)) return true;
        // With firstOnly, a first touch that misses ends the search, even if a second one is
        // inside.
        if (firstOnly) break;
    }
    return false;
}

}  // namespace eng
