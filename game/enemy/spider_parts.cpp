/*
 * Turns physics contacts into flags on one spiderControll, which does the moving itself. Each
 * handler looks the spider up, checks by tag who came in, and then changes flags or switches
 * volumes. The usual round runs from the zone, which starts the hunt, over the back-off point,
 * which starts a wait, to the nest, which restores the starting zone. The bite volume and the
 * hatch button cut into that round, and a separate sound component is called by the spider.
 */
#include "enemy/spider_parts.h"

#include "core/MyHelper.h"
#include "core/refs.h"
#include "enemy/spiderControll.h"
#include "engine/audio.h"
#include "engine/audio_source.h"
#include "run/playerCaught.h"
#include "weapons/weapons.h"

using namespace eng;
using game::isPlayer;
using game::setActive;

namespace {
// Tests the object that owns the collider, so that object itself must carry the tag.
bool isSpider(const Collider& c) { return c.object().compareTag("Spider"); }
}  // namespace

// Looked up anew at each call, not cached; the handlers test for null before they touch the
// spider.
spiderControll* spiderPart::spider() const { return game::on<spiderControll>(Spider); }

// The base registers nothing by itself: a derived describe() has to call this, or its Spider field
// stays unknown to the scene.
void spiderPart::describeSpider(Fields& f) {
    f.field("Spider", Spider);
    f.looksUpTag("Player");
}

// --- the zone and the way out ---------------------------------------------------------------

void spiderTrigger::describe(Fields& f) {
    describeSpider(f);
    f.field("spiderbackOfPoint", spiderbackOfPoint);
}

void spiderTrigger::onTriggerEnter(Collider& other) {
    spiderControll* s = spider();
    // Ignored while a bite is being played out. The flag only asks for a hunt; the first step
    // comes with the spider's next update().
    if (s && isPlayer(other) && !s->SpiderBitePlayer) s->huntPlayer = true;
}

void spiderTrigger::onTriggerExit(Collider& other) {
    spiderControll* s = spider();
    // The point is switched on only if the spider really backs off. Left on at other times, it
    // would catch a spider passing through and start the wait.
    if (s && isPlayer(other) && s->playerLeft()) setActive(spiderbackOfPoint, true);
}

void playerLeaveSpider::describe(Fields& f) {
    describeSpider(f);
    f.field("SpiderTrigger1", SpiderTrigger1);
    f.field("SpiderTrigger2", SpiderTrigger2);
    f.field("spiderbackOfPoint", spiderbackOfPoint);
}

void playerLeaveSpider::onTriggerEnter(Collider& other) {
    spiderControll* s = spider();
    // Takes the same path as leaving the zone, so the same refusals hold: no back-off after a bite
    // or from the nest.
    if (s && isPlayer(other) && s->playerLeft()) setActive(spiderbackOfPoint, true);
}

void spiderHuntPlayer::describe(Fields& f) {
    describeSpider(f);
    f.field("largeTrigger", largeTrigger);
    f.field("startTrigger", startTrigger);
}

void spiderHuntPlayer::onTriggerEnter(Collider& other) {
    spiderControll* s = spider();
    if (!s || !isPlayer(other) || s->SpiderBitePlayer) return;
    // The larger zone goes on before the starting one goes off, so at no moment are both off.
    setActive(largeTrigger, true);
    setActive(startTrigger, false);
}

// --- where the spider itself arrives --------------------------------------------------------

void SpiderBackoff::describe(Fields& f) {
    describeSpider(f);
    f.looksUpTag("Spider");
}

void SpiderBackoff::onTriggerEnter(Collider& other) {
    spiderControll* s = spider();
    if (!s || !isSpider(other)) return;
    // Reopens the hunt and the plate run, which update() skips while this flag is set, and the
    // next line starts the 7 second wait.
    s->spiderResetNow = false;
    s->spiderBackoff = true;
    s->foodTime = false;
    s->idle();
    // Works once per back-off: the volume stays off until playerLeft() succeeds again and its
    // caller switches it on.
    object().setActive(false);
}

void resetSpider::describe(Fields& f) {
    describeSpider(f);
    f.field("SpiderTrigger1", SpiderTrigger1);
    f.field("SpiderTrigger2", SpiderTrigger2);
    f.field("spiderbackOfPoint", spiderbackOfPoint);
    f.looksUpTag("Spider");
}

void resetSpider::onTriggerEnter(Collider& other) {
    spiderControll* s = spider();
    if (!s || !isSpider(other)) return;
    // Being home changes two answers: playerLeft() now refuses, and closing the hatch shuts the
    // spider away instead of out.
    s->spiderInNest = true;
    // Stops walkToward(), which would otherwise carry the spider on through the nest.
    s->spiderRunToNest = false;
    s->foodTime = false;
    s->idle();
    setActive(SpiderTrigger1, true);
    setActive(SpiderTrigger2, false);
    setActive(spiderbackOfPoint, false);
}

void spiderFoodTrigger::describe(Fields& f) {
    describeSpider(f);
    f.looksUpTag("Spider");
}

void spiderFoodTrigger::onTriggerEnter(Collider& other) {
    spiderControll* s = spider();
    if (!s || !isSpider(other)) return;
    // The run has to end before the meal starts, or update() would go on pushing the spider
    // forward while it eats.
    s->foodTime = false;
    s->idle();
    s->spiderStartEat = true;
}

// --- the bite -------------------------------------------------------------------------------

void spiderHitPlayer::describe(Fields& f) {
    describeSpider(f);
    f.field("Player", Player);
}

void spiderHitPlayer::onTriggerEnter(Collider& other) {
    spiderControll* s = spider();
    if (!s || !isPlayer(other)) return;
    // Cleared here as well, so the hunt ends even when playerDead() returns early.
    s->huntPlayer = false;
    s->playerDead();
    if (auto* caught = game::on<playerCaught>(Player)) caught->spiderBitePlayer = true;
}

// --- sounds ---------------------------------------------------------------------------------

void spiderSoundEffects::describe(Fields& f) {
    f.field("spiderSee", spiderSee);
    f.field("SpiderAttack", SpiderAttack);
    f.field("SpiderDie", SpiderDie);
    f.op("spiderSeePlayer", &spiderSoundEffects::spiderSeePlayer);
    f.op("spiderAttackPlayer", &spiderSoundEffects::spiderAttackPlayer);
    f.op("spiderDie", &spiderSoundEffects::spiderDie);
}

// The position is read at the moment of the call. A name that yields no clip plays nothing; the
// audio module itself must exist, as it is used unchecked.
void spiderSoundEffects::playAtMe(const std::string& clip) {
    AudioModule& a = *engine().module<AudioModule>();
    if (auto c = a.clip(clip)) a.playClipAtPoint(c, object().position(), 1.0f);
}

void spiderSoundEffects::spiderSeePlayer() { playAtMe(spiderSee); }
void spiderSoundEffects::spiderAttackPlayer() { playAtMe(SpiderAttack); }
void spiderSoundEffects::spiderDie() { playAtMe(SpiderDie); }

// --- the hatch ------------------------------------------------------------------------------

void shootSpiderButton::describe(Fields& f) {
    describeSpider(f);
    f.field("buttonShot", buttonShot);
    f.field("luckaAnim", luckaAnim);
    f.field("spider", spider);
    f.field("spiderTrigger1", spiderTrigger1);
    f.field("spiderTrigger2", spiderTrigger2);
    f.field("leaveTrigger", leaveTrigger);
    f.field("shootbutton", shootbutton);
    f.field("foodPos", foodPos);
    f.field("spiderNestpos", spiderNestpos);
    f.field("spiderStartpos", spiderStartpos);
    f.field("luckaFaller", luckaFaller);
    f.field("nestClosedPos", nestClosedPos);
    f.field("startClosedPos", startClosedPos);
    f.op("closeSpiderlucka", &shootSpiderButton::closeSpiderlucka);
    f.op(weapons::kShotOp, &shootSpiderButton::shotByGun);
    f.looksUpTag("arrow");
}

void shootSpiderButton::onTriggerEnter(Collider& other) {
    if (other.object().compareTag("arrow")) closeSpiderlucka();
}

// Called by name through weapons::kShotOp. Only an object tagged as the button reacts, whereas an
// arrow's contact does not ask for this object's own tag.
void shootSpiderButton::shotByGun() {
    if (object().compareTag("shootbutton")) closeSpiderlucka();
}

void shootSpiderButton::closeSpiderlucka() {
    if (buttonShot) return;
    // The qualified call is needed because this class has a field named spider that hides the base
    // method.
    spiderControll* s = spiderPart::spider();
    if (!s) return;  // a broken scene
    // During a bite the shot is ignored and buttonShot stays false, so the button still works once
    // the spider is home.
    if (s->SpiderBitePlayer && !s->spiderInNest) return;
    buttonShot = true;
    MyHelper::PlayAnim(luckaAnim.get(), "SpiderLuckaClose");
    if (auto* src = game::on<AudioSource>(luckaFaller)) src->play();
    if (!s->spiderInNest) {
        // Out of its nest it is shut out instead: it makes its home in front of the hatch.
        if (spiderNestpos && nestClosedPos) spiderNestpos->setPosition(nestClosedPos->position());
        // spiderToStartPos() and vorlaCaughtPlayerReset() read this marker, so later returns also
        // end in front of the hatch.
        if (spiderStartpos && startClosedPos) spiderStartpos->setPosition(startClosedPos->position());
        // Starts the hunt without the player having entered the zone.
        s->huntPlayer = true;
        s->foodTime = false;
        setActive(spiderTrigger1, false);
        setActive(spiderTrigger2, false);
        return;
    }
    // Switching off the button along with the spider leaves nothing here to hit again.
    for (Obj* o : {&spider, &spiderTrigger1, &spiderTrigger2, &leaveTrigger, &foodPos, &spiderNestpos, &shootbutton})
        setActive(*o, false);
}
