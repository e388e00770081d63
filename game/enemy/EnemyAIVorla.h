#pragma once
// The enemy's decision component on "VorlaParent". Its behaviour follows from public flags and
// timers that the rest of the game writes; the decision logic arrives with the enemy's own work,
// this holds the flags other components already write.
#include "engine/engine.h"

class EnemyAIVorla : public eng::Behaviour {
    ENGINE_COMPONENT(EnemyAIVorla)
public:
    bool seePlayer = false;         // cleared by the window jump
    bool playerGetCaught = false;   // set by a deadly fall
    bool playerFallDeath = false;   // set by a deadly fall
    // Put back every morning.
    float timerBed = 0;
    bool playerNearVorla = false;
    bool playerHaveTeddy = false;
    bool playerHiding = false;
    bool vorlaInBastu = false;
    float bastuTimer = 15;
    float bastuDoorTimer = 20;
    bool bastuTimeOff = false;
    // Written by the doors, the prison cell and the sauna controls.
    bool playerInPrison = false;
    bool vorlaIsFollow = false;
    bool vorlaHearObject = false;
    bool bastuswitchOn = false;
    bool bastuBomNere = false;
    float bastuSafeTimer = 0;

    void describe(eng::Fields& f) override;
};
