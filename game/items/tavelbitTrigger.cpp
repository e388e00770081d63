/*
 * Moves a carried picture piece into the frame while the player stands in the volume. Each stay
 * call looks for a held flag in PickUp, hands it over to the matching flag in startNewDay, swaps
 * the hand's object for the frame's and plays a sound.
 */
#include "items/tavelbitTrigger.h"

#include "audio/soundEffects.h"
#include "core/refs.h"
#include "items/PickUp.h"
#include "run/startNewDay.h"

using namespace eng;
using game::setActive;

void tavelbitTrigger::describe(Fields& f) {
    f.field("checkTavelbitar", checkTavelbitar);
    f.field("checkTavla", checkTavla);
    f.field("tb1Ram", tb1Ram);
    f.field("tb2Ram", tb2Ram);
    f.field("tb3Ram", tb3Ram);
    f.field("tb4Ram", tb4Ram);
    f.field("tb1Hand", tb1Hand);
    f.field("tb2Hand", tb2Hand);
    f.field("tb3Hand", tb3Hand);
    f.field("tb4Hand", tb4Hand);
    f.field("dropObjectButton", dropObjectButton);
    f.field("mittenRing", mittenRing);
    f.field("soundHolder", soundHolder);
    f.looksUpTag("Player");
}

void tavelbitTrigger::onTriggerStay(Collider& other) {
    if (!game::isPlayer(other)) return;
    auto* pu = game::on<PickUp>(checkTavelbitar);
    auto* day = game::on<startNewDay>(checkTavla);
    if (!pu || !day) return;  // a broken scene
    // Pointers to members tie one piece's flags and objects together, so a single loop serves all
    // four. Every row must keep the same number throughout, or the wrong piece would appear.
    struct Piece {
        bool PickUp::*held;
        bool startNewDay::*inFrame;
        Obj tavelbitTrigger::*ram;
        Obj tavelbitTrigger::*hand;
    };
    static const Piece kPieces[] = {
        {&PickUp::havetb1, &startNewDay::tavelbit1, &tavelbitTrigger::tb1Ram, &tavelbitTrigger::tb1Hand},
        {&PickUp::havetb2, &startNewDay::tavelbit2, &tavelbitTrigger::tb2Ram, &tavelbitTrigger::tb2Hand},
        {&PickUp::havetb3, &startNewDay::tavelbit3, &tavelbitTrigger::tb3Ram, &tavelbitTrigger::tb3Hand},
        {&PickUp::havetb4, &startNewDay::tavelbit4, &tavelbitTrigger::tb4Ram, &tavelbitTrigger::tb4Hand},
    };
    for (const Piece& p : kPieces) {
        // With only havetb3 set, rows one and two are skipped and row three sets tavelbit3 and
        // shows tb3Ram.
        if (!(pu->*p.held)) continue;
        // Clearing the flag makes the placing happen once, although stay calls keep coming.
        pu->*p.held = false;
        day->*p.inFrame = true;
        setActive(this->*p.ram, true);
        setActive(this->*p.hand, false);
        setActive(dropObjectButton, false);
        setActive(mittenRing, false);
        if (auto* s = game::on<soundEffects>(soundHolder)) s->tavelbitPlace();
        return;  // the first held piece only
    }
}
