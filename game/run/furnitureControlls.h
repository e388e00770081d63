#pragma once
// The tidy-up of knocked-over furniture on the game controller: every morning, and 15 s after the
// enemy has reached a noise. A piece that fell carries "(Clone)" after its name (the falling
// objects rename it); such a piece is removed and a fresh copy of its template stands at its
// home again under the plain name. Pieces never moved keep their plain name and are left alone.
#include <vector>

#include "engine/engine.h"

class furnitureControlls : public eng::Behaviour {
    ENGINE_COMPONENT(furnitureControlls)
public:
    using Obj = eng::Ref<eng::SceneObject>;

    // Template and home of each piece.
    Obj bordVR, bordVRPos;
    Obj lampaVR, lampaVRPos;
    Obj TavlaVR, TavlaVRPos;
    Obj TavlaRumBV, TavlaRumBVPos;
    Obj LampaRumBV, LampaRumBVPos;
    Obj LjusstakeHall, LjusstakeHallPos;
    Obj LjusstakeHall2, LjusstakeHallPos2;
    Obj LjusstakeCellar, LjusstakeCellarPos;
    Obj LitenTavla1, LitenTavla1Pos;
    Obj LitenTavla2, LitenTavla2Pos;
    Obj LitenTavla3, LitenTavla3Pos;
    Obj TavlaSR1, TavlaSR1Pos;
    Obj ChairSR1, ChairSR1Pos;
    Obj Galge, GalgePos;
    Obj LampaSR2, LampaSR2Pos;
    Obj LitetBordSR3, LitetBordSR3Pos;
    Obj TavlaSR3, TavlaSR3Pos;
    Obj TavlaKitchen, TavlaKitchenPos;
    Obj Tallrik1, Tallrik1Pos;
    Obj Tallrik2, Tallrik2Pos;
    Obj Tallrik3, Tallrik3Pos;
    Obj GallerDoor, GallerDoorPos;
    Obj WoodenBox, WoodenBoxPos;
    Obj Pedistal, PedistalPos;
    Obj Manikin, ManikinPos;
    Obj BurkOH, BurkOHPos;
    int cleanUpsStarted = 0;  // how many tidy-ups have been started (diagnostics)

    static constexpr float kRenameWait = 0.5f;

    struct Piece {
        const char* name;  // the piece's plain object name
        Obj* furniture;    // its template
        Obj* home;         // where it stands
    };
    /// Every piece in tidy-up order.
    std::vector<Piece> pieces();

    void describe(eng::Fields& f) override;
    eng::Routine cleanUp();
};
