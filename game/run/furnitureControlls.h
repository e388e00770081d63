#pragma once
// The tidy-up of knocked-over furniture on the game controller: every morning, and 15 s after the
// enemy has reached a noise. A piece that fell carries "(Clone)" after its name (the falling
// objects rename it); such a piece is removed and a fresh copy of its template stands at its
// home again under the plain name. Pieces never moved keep their plain name and are left alone.
// The templates are prefabs, so a piece put back on one day can be put back again on the next.
#include <vector>

#include "engine/engine.h"

class furnitureControlls : public eng::Behaviour {
    ENGINE_COMPONENT(furnitureControlls)
public:
    using Obj = eng::Ref<eng::SceneObject>;

    using Tmpl = eng::PrefabRef;

    // Template and home of each piece.
    Tmpl bordVR;
    Obj bordVRPos;
    Tmpl lampaVR;
    Obj lampaVRPos;
    Tmpl TavlaVR;
    Obj TavlaVRPos;
    Tmpl TavlaRumBV;
    Obj TavlaRumBVPos;
    Tmpl LampaRumBV;
    Obj LampaRumBVPos;
    Tmpl LjusstakeHall;
    Obj LjusstakeHallPos;
    Tmpl LjusstakeHall2;
    Obj LjusstakeHallPos2;
    Tmpl LjusstakeCellar;
    Obj LjusstakeCellarPos;
    Tmpl LitenTavla1;
    Obj LitenTavla1Pos;
    Tmpl LitenTavla2;
    Obj LitenTavla2Pos;
    Tmpl LitenTavla3;
    Obj LitenTavla3Pos;
    Tmpl TavlaSR1;
    Obj TavlaSR1Pos;
    Tmpl ChairSR1;
    Obj ChairSR1Pos;
    Tmpl Galge;
    Obj GalgePos;
    Tmpl LampaSR2;
    Obj LampaSR2Pos;
    Tmpl LitetBordSR3;
    Obj LitetBordSR3Pos;
    Tmpl TavlaSR3;
    Obj TavlaSR3Pos;
    Tmpl TavlaKitchen;
    Obj TavlaKitchenPos;
    Tmpl Tallrik1;
    Obj Tallrik1Pos;
    Tmpl Tallrik2;
    Obj Tallrik2Pos;
    Tmpl Tallrik3;
    Obj Tallrik3Pos;
    Tmpl GallerDoor;
    Obj GallerDoorPos;
    Tmpl WoodenBox;
    Obj WoodenBoxPos;
    Tmpl Pedistal;
    Obj PedistalPos;
    Tmpl Manikin;
    Obj ManikinPos;
    Tmpl BurkOH;
    Obj BurkOHPos;
    int cleanUpsStarted = 0;  // how many tidy-ups have been started (diagnostics)

    static constexpr float kRenameWait = 0.5f;

    struct Piece {
        const char* name;  // the piece's plain object name
        Tmpl* furniture;   // its template
        Obj* home;         // where it stands
    };
    /// Every piece in tidy-up order.
    std::vector<Piece> pieces();

    void describe(eng::Fields& f) override;
    eng::Routine cleanUp();
};
