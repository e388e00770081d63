/*
 * Lays out rectangles under canvases, fades graphics and routes touches to handlers on the objects
 * they hit. Layout works in canvas units, from the canvas box down through nested UiRects, and
 * becomes pixels when multiplied by the canvas scale. Each frame UiModule::inputPhase tests the
 * touches against a front-to-back target list, then routeTouch makes the down, drag, up, click and
 * hover calls. A Finger record carries its press, drag and hover objects between frames, and
 * touchOwnedByUi answers from its overUi flag. m_fingerIndex holds positions in m_fingers, so the
 * two must change together.
 */
#include <algorithm>
#include <cmath>

#include "engine/ui.h"

namespace eng {

namespace {

constexpr Vec2 kDefaultScreen{1280, 720};

// Reflection has no 2-vectors: they travel as [x, y, 0].
void field2(Fields& f, std::string_view name, Vec2& v) {
    // The third component is dropped on the way back, so a z value in the data has no effect.
    Vec3 t(v.x, v.y, 0);
    f.field(name, t);
    v = Vec2(t.x, t.y);
}

Vec2 screenOf(const Component& c) {
    if (!c.hasEngine()) return kDefaultScreen;
    const UiModule* m = c.engine().module<UiModule>();
    return m ? m->screenSize() : kDefaultScreen;
}

// The box children of `o` lay out into, in canvas units; `canvas` receives the canvas found.
UiBox boxFor(const SceneObject& o, const Canvas*& canvas) {
    // The climb stops at the nearest canvas, whose box comes from the screen; a UiRect on that
    // same object is ignored. With no canvas above, the outermost box is the default screen at the
    // origin.
    if (const Canvas* c = o.getComponent<Canvas>()) {
        canvas = c;
        return c->canvasBox();
    }
    const UiBox parent = o.parent() ? boxFor(*o.parent(), canvas) : UiBox{{0, 0}, kDefaultScreen};
    if (const UiRect* r = o.getComponent<UiRect>()) return r->layout(parent);
    return parent;
}

bool hasCanvasAncestor(const SceneObject& o) {
    for (const SceneObject* p = o.parent(); p; p = p->parent())
        if (p->getComponent<Canvas>()) return true;
    return false;
}

// Returns the first active and enabled component that implements H, in component order; others on
// the same object are not called.
template <class H>
H* handlerOn(SceneObject* o) {
    if (!o) return nullptr;
    for (auto& c : o->components())
        if (c->isActiveAndEnabled())
            if (auto* h = dynamic_cast<H*>(c.get())) return h;
    return nullptr;
}

}  // namespace

// --- Canvas ------------------------------------------------------------------------------------

void Canvas::describe(Fields& f) {
    f.field("sortOrder", sortOrder);
    field2(f, "referenceResolution", referenceResolution);
    f.field("matchWidthOrHeight", matchWidthOrHeight);
}

void Canvas::onEnable() {
    UiModule* m = engine().module<UiModule>();
    if (!m) return;  // an engine without the UI module routes no pointers
    m_enableOrder = ++m->m_canvasOrder;
    m->m_canvases.emplace_back(this);
}

void Canvas::onDisable() {
    if (UiModule* m = hasEngine() ? engine().module<UiModule>() : nullptr)
        std::erase_if(m->m_canvases, [this](const Ref<Canvas>& r) { return !r || r.get() == this; });
}

// Blends the width and height ratios as powers of two, so doubling and halving weigh the same.
// With reference 800x600 on a 1600x600 screen, w is 1 and h is 0: a match of 0 gives scale 2, 1
// gives 1, and 0.5 gives about 1.41. Sizes that are not positive have no usable logarithm, so the
// scale is then 1.
float Canvas::scaleFactor() const {
    const Vec2 screen = screenOf(*this);
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || screen.x <= 0 || screen.y <= 0) return 1;
    const float w = std::log2(screen.x / referenceResolution.x);
    const float h = std::log2(screen.y / referenceResolution.y);
    const float m = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
    return std::exp2(w + (h - w) * m);
}

UiBox Canvas::canvasBox() const { return {{0, 0}, screenOf(*this) / scaleFactor()}; }

// --- UiRect ------------------------------------------------------------------------------------

void UiRect::describe(Fields& f) {
    field2(f, "anchorMin", anchorMin);
    field2(f, "anchorMax", anchorMax);
    field2(f, "pivot", pivot);
    field2(f, "sizeDelta", sizeDelta);
    field2(f, "anchoredPosition", anchoredPosition);
}

UiBox UiRect::layout(const UiBox& parent) const {
    const Vec2 ps = parent.size();
    const Vec2 aMin = parent.min + anchorMin * ps;
    const Vec2 aMax = parent.min + anchorMax * ps;
    const Vec2 size = (aMax - aMin) + sizeDelta;
    // The pivot sits at the pivot fraction of the anchor span, moved by anchoredPosition.
    const Vec2 pivotPoint = aMin + (aMax - aMin) * pivot + anchoredPosition;
    const Vec2 mn = pivotPoint - size * pivot;
    return {mn, mn + size};
}

UiBox UiRect::canvasRect() const {
    const Canvas* c = nullptr;
    const SceneObject& o = object();
    // On a canvas object the rect's own fields do not count; the result is the canvas box.
    if (o.getComponent<Canvas>()) return boxFor(o, c);
    const UiBox parent = o.parent() ? boxFor(*o.parent(), c) : UiBox{{0, 0}, kDefaultScreen};
    return layout(parent);
}

UiBox UiRect::screenRect() const {
    const UiBox b = canvasRect();
    const Canvas* c = canvas();
    const float s = c ? c->scaleFactor() : 1.0f;
    // Canvas boxes start at the origin, so scaling both corners is enough to reach pixels; no
    // offset is needed.
    return {b.min * s, b.max * s};
}

Canvas* UiRect::canvas() const { return object().getComponentInParent<Canvas>(); }

// --- Graphic -----------------------------------------------------------------------------------

void Graphic::describeGraphic(Fields& f) {
    f.field("color", color);
    f.field("raycastTarget", raycastTarget);
    f.field("fadeAlpha", m_fadeAlpha);
}

// Starts a fade that update carries out over the following frames. A duration of zero or less
// applies the target at once, and a new call replaces a fade in progress.
void Graphic::crossFadeAlpha(float alpha, float duration, bool ignoreTimeScale) {
    alpha = std::clamp(alpha, 0.0f, 1.0f);
    if (duration <= 0) {
        setFadeAlpha(alpha);
        return;
    }
    m_fadeFrom = m_fadeAlpha;  // a new request starts where the multiplier is now
    m_fadeTo = alpha;
    m_fadeDuration = duration;
    m_fadeElapsed = 0;
    m_fadeRealtime = ignoreTimeScale;
}

void Graphic::setFadeAlpha(float a) {
    m_fadeAlpha = std::clamp(a, 0.0f, 1.0f);
    // Zero duration means no fade is running, so setting the alpha directly also cancels one in
    // progress.
    m_fadeDuration = 0;
}

void Graphic::update() {
    if (m_fadeDuration <= 0) return;
    m_fadeElapsed += m_fadeRealtime ? engine().time().unscaledDeltaTime : deltaTime();
    // Capped at 1 so a long frame cannot overshoot the target. A fade from 1 to 0 over 2 seconds
    // has t 0.25 and alpha 0.75 after half a second.
    const float t = std::min(1.0f, m_fadeElapsed / m_fadeDuration);
    m_fadeAlpha = m_fadeFrom + (m_fadeTo - m_fadeFrom) * t;
    if (t >= 1) m_fadeDuration = 0;
}

// --- Image / Text ------------------------------------------------------------------------------

void Image::setFillAmount(float v) { m_fillAmount = std::clamp(v, 0.0f, 1.0f); }

void Image::describe(Fields& f) {
    describeGraphic(f);
    f.field("sprite", sprite);
    f.field("imageType", type);  // "type" names the component in scene files
    f.field("fillMethod", fillMethod);
    f.field("fillOrigin", fillOrigin);
    f.field("fillClockwise", fillClockwise);
    f.field("fillAmount", m_fillAmount);
}

void Image::awake() {
    // describe exposes m_fillAmount directly, past the clamp in setFillAmount, so the range is
    // checked again here. NaN needs its own case because clamp would return it unchanged; it
    // becomes a full image.
    if (m_fillAmount < 0 || m_fillAmount > 1 || std::isnan(m_fillAmount)) {
        logWarn("Image on '", object().path(), "': field 'fillAmount' ", m_fillAmount, " outside [0, 1]; clamped");
        setFillAmount(std::isnan(m_fillAmount) ? 1.0f : m_fillAmount);
    }
    const int t = static_cast<int>(type), fm = static_cast<int>(fillMethod);
    if (t < 0 || t > 1) {
        logWarn("Image on '", object().path(), "': field 'imageType' ", t, " unknown; Simple used");
        type = Type::Simple;
    }
    if (fm < 0 || fm > 2) {
        logWarn("Image on '", object().path(), "': field 'fillMethod' ", fm, " unknown; Horizontal used");
        fillMethod = FillMethod::Horizontal;
    }
}

void Text::describe(Fields& f) {
    describeGraphic(f);
    f.field("text", text);
    f.field("fontSize", fontSize);
    f.field("alignment", alignment);
}

// --- UiModule ----------------------------------------------------------------------------------

void UiModule::setScreenSize(Vec2 px) {
    // The negated test rejects NaN too. Keeping the old size means m_screen never takes on a value
    // that canvas scaling cannot use.
    if (!(px.x > 0 && px.y > 0)) {
        logWarn("UiModule: screen size ", px.x, "x", px.y, " is not positive; kept ", m_screen.x, "x", m_screen.y);
        return;
    }
    m_screen = px;
}

std::vector<Canvas*> UiModule::canvasesFrontToBack() const {
    std::vector<Canvas*> out;
    for (const Ref<Canvas>& r : m_canvases)
        if (Canvas* c = r.get(); c && c->isActiveAndEnabled()) out.push_back(c);
    // Higher sortOrder comes first; among equals the canvas whose object was created later lies in
    // front.
    std::stable_sort(out.begin(), out.end(), [](const Canvas* a, const Canvas* b) {
        if (a->sortOrder != b->sortOrder) return a->sortOrder > b->sortOrder;
        return a->object().creationId() > b->object().creationId();
    });
    return out;
}

// The kind bits are what allow the static_casts in walk. Types that are neither graphic nor rect
// are remembered as 0, so they are not cast again either.
uint8_t UiModule::kindOf(const Component& c) const {
    // dynamic_cast per component per walk dominates hit testing; types are few, so remember them.
    const TypeInfo* t = &c.typeInfo();
    for (const auto& [type, kind] : m_kinds)
        if (type == t) return kind;
    uint8_t kind = 0;
    if (dynamic_cast<const Graphic*>(&c)) kind |= kKindGraphic;
    if (dynamic_cast<const UiRect*>(&c)) kind |= kKindRect;
    m_kinds.emplace_back(t, kind);
    return kind;
}

// Appends the raycast targets of one subtree to m_drawn, with boxes in pixels. An inactive object
// cuts off its whole subtree. For the root, parentBox is already the canvas box, so a UiRect there
// is not applied.
void UiModule::walk(const SceneObject& o, const UiBox& parentBox, bool isRoot, float scale) const {
    // Pre-order is draw order: a parent before its children, earlier siblings first.
    if (!o.activeInHierarchy()) return;
    UiBox box = parentBox;
    const size_t first = m_drawn.size();
    for (auto& up : o.components()) {
        const Component& c = *up;
        const uint8_t kind = kindOf(c);
        if (!kind) continue;
        if ((kind & kKindRect) && !isRoot) box = static_cast<const UiRect&>(c).layout(parentBox);
        if (kind & kKindGraphic) {
            const auto& g = static_cast<const Graphic&>(c);
            // The box stays empty for now, because the UiRect may come after the graphic in the
            // component list.
            if (g.raycastTarget && g.enabled()) m_drawn.push_back({const_cast<Graphic*>(&g), {}});
        }
    }
    // Runs before the children are walked, so the range from `first` holds just this object's own
    // graphics.
    for (size_t i = first; i < m_drawn.size(); ++i) m_drawn[i].box = {box.min * scale, box.max * scale};
    for (const SceneObject* ch : o.children()) walk(*ch, box, false, scale);
}

void UiModule::collectTargets(std::vector<Target>& out) const {
    out.clear();
    for (Canvas* c : canvasesFrontToBack()) {
        if (hasCanvasAncestor(c->object())) continue;  // walked as part of its outer canvas
        m_drawn.clear();
        walk(c->object(), c->canvasBox(), true, c->scaleFactor());
        // Reversing draw order puts what is drawn last in front. With canvases also taken front to
        // back, the first box containing a point is the topmost hit.
        out.insert(out.end(), m_drawn.rbegin(), m_drawn.rend());
    }
}

SceneObject* UiModule::hitTest(Vec2 p) const {
    std::vector<SceneObject*> out;
    hitTestMany({p}, out);
    return out.front();
}

// Builds the target list once for the whole batch of points. `out` gets one entry per point, in
// the same order, null where nothing is hit; hitTest relies on that when it reads the front.
void UiModule::hitTestMany(const std::vector<Vec2>& points, std::vector<SceneObject*>& out) const {
    out.assign(points.size(), nullptr);
    if (points.empty()) return;
    collectTargets(m_scratch);
    for (size_t i = 0; i < points.size(); ++i)
        for (const Target& t : m_scratch)
            if (t.box.contains(points[i])) {
                out[i] = &t.graphic->object();
                break;
            }
}

bool UiModule::touchOwnedByUi(int fingerId) const {
    const auto it = m_fingerIndex.find(fingerId);
    // overUi is set when the touch begins and not changed by later movement, so a finger dragged
    // off a button still belongs to the UI, and one that slides onto a button does not.
    return it != m_fingerIndex.end() && m_fingers[it->second].overUi;
}

SceneObject* UiModule::currentSelection() const { return m_selection.get(); }

std::string UiModule::currentSelectionName() const {
    const SceneObject* s = m_selection.get();
    return s ? s->name() : std::string();
}

void UiModule::setSelection(SceneObject* obj) { m_selection = obj; }

void UiModule::sceneUnloading() {
    // Kept objects keep their handles; presses into the old scene end here.
    m_fingers.clear();
    // Positions into the emptied list would be stale. A finger still down is met again as an
    // unknown touch, without its old press or drag.
    m_fingerIndex.clear();
}

void UiModule::setHover(Finger& f, SceneObject* hit, const PointerEvent& e) {
    // The hover object is the nearest one up from the hit that listens for enter or exit.
    SceneObject* now = nullptr;
    for (SceneObject* o = hit; o && !now; o = o->parent())
        if (handlerOn<PointerEnterHandler>(o) || handlerOn<PointerExitHandler>(o)) now = o;
    SceneObject* before = f.hover.get();
    // Moving between children of the same listening object changes nothing, so it gets no exit and
    // enter pair.
    if (now == before) return;
    if (before && before->activeInHierarchy())
        if (auto* h = handlerOn<PointerExitHandler>(before)) h->onPointerExit(e);
    f.hover = now;
    if (now)
        if (auto* h = handlerOn<PointerEnterHandler>(now)) h->onPointerEnter(e);
}

void UiModule::routeTouch(Finger& f, const Touch& t, SceneObject* hit) {
    const PointerEvent e{t.fingerId, t.position, t.deltaPosition, hit};
    switch (t.phase) {
        case TouchPhase::Began: {
            f.overUi = hit != nullptr;
            setHover(f, hit, e);
            SceneObject* where = nullptr;
            // The press belongs to the object with the down handler, or failing that to the one
            // with the click handler. If a child handles down and its parent handles click, the
            // child holds the press and the parent gets no click, since the release compares the
            // two objects.
            if (auto* h = findHandler<PointerDownHandler>(hit, &where)) {
                f.press = where;
                h->onPointerDown(e);
            } else if (findHandler<PointerClickHandler>(hit, &where)) {
                f.press = where;
            }
            where = nullptr;
            if (findHandler<PointerDragHandler>(hit, &where)) f.drag = where;
            Selectable* s = findHandler<Selectable>(hit);
            // A touch on empty space or on a Selectable that is not operable clears the selection.
            setSelection(s && s->operable() ? &s->object() : nullptr);
            break;
        }
        case TouchPhase::Moved:
        case TouchPhase::Stationary: {
            // Hover is updated for a resting finger too, as the UI may move beneath it. Drag calls
            // need actual movement and go to the object chosen at the start, even after the finger
            // has left it.
            setHover(f, hit, e);
            if (t.phase == TouchPhase::Moved)
                if (SceneObject* d = f.drag.get(); d && d->activeInHierarchy())
                    if (auto* h = handlerOn<PointerDragHandler>(d)) h->onPointerDrag(e);
            break;
        }
        case TouchPhase::Ended:
        case TouchPhase::Canceled: {
            SceneObject* press = f.press.get();
            if (press && press->activeInHierarchy()) {
                if (auto* h = handlerOn<PointerUpHandler>(press)) h->onPointerUp(e);
                SceneObject* clickAt = nullptr;
                PointerClickHandler* click = findHandler<PointerClickHandler>(hit, &clickAt);
                // A canceled touch still gets its up call but no click. Activity is checked again
                // because onPointerUp may have switched the object off.
                if (t.phase == TouchPhase::Ended && click && clickAt == press && press->activeInHierarchy())
                    click->onPointerClick(e);
            }
            f.press.reset();
            f.drag.reset();
            // A null hit makes the hovered object receive its exit, so a lifted finger leaves no
            // hover behind.
            setHover(f, nullptr, e);
            break;
        }
    }
}

void UiModule::inputPhase() {
    Input* in = m_engine ? m_engine->module<Input>() : nullptr;
    if (!in) return;
    const std::vector<Touch>& touches = in->touches();
    for (Finger& f : m_fingers) f.seen = false;
    if (!touches.empty()) {
        std::vector<Vec2> points;
        points.reserve(touches.size());
        for (const Touch& t : touches) points.push_back(t.position);
        std::vector<SceneObject*> hits;
        // All hits are found before any handler runs, so a handler that changes the UI for one
        // finger does not alter the hits of the others this frame.
        hitTestMany(points, hits);
        for (size_t i = 0; i < touches.size(); ++i) {
            const Touch& t = touches[i];
            const auto known = m_fingerIndex.find(t.fingerId);
            auto it = known == m_fingerIndex.end() ? m_fingers.end()
                                                   : m_fingers.begin() + static_cast<std::ptrdiff_t>(known->second);
            if (it == m_fingers.end()) {
                // A touch held from before this module saw it counts as not over the UI.
                if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) continue;
                m_fingerIndex[t.fingerId] = m_fingers.size();
                m_fingers.push_back({t.fingerId, {}, {}, {}, false, false});
                it = m_fingers.end() - 1;
                // Recorded without press or drag, so in later frames this finger can cause hover
                // calls but no drag, up or click.
                if (t.phase != TouchPhase::Began) {
                    it->seen = true;
                    continue;
                }
            }
            it->seen = true;
            routeTouch(*it, t, hits[i]);  // handlers cannot reach m_fingers, so `it` stays valid
        }
    }
    // Ended touches keep their ownership for the frame they end in (the touch kit reads it).
    // A finger seen this frame has a touch this frame, so `seen` alone says which to keep.
    std::erase_if(m_fingers, [&](const Finger& f) { return !f.seen; });
    // Erasing shifts the remaining fingers, so the stored positions are rebuilt from scratch.
    m_fingerIndex.clear();
    for (size_t i = 0; i < m_fingers.size(); ++i) m_fingerIndex[m_fingers[i].id] = i;
}

}  // namespace eng
