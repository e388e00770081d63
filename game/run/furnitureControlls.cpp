/*
 * Puts fallen furniture back by object name. pieces() ties each scene name to a template and a
 * home, and cleanUp walks that table looking for the name with "(Clone)" after it. A match is
 * destroyed, a copy is spawned at the home, and the copy gets the plain name half a second later,
 * so the next tidy-up passes it by unless it falls again. Pieces are handled one after another, so
 * the routine lasts longer the more of them fell.
 */
#include "run/furnitureControlls.h"

#include <string>

#include "engine/log.h"

using namespace eng;

// Each row points at this component's own fields, so the list must not outlive the component. The
// names are those of the scene objects and often differ from the field: Manikin is "ManikinDoll"
// and BurkOH is "MetalCanOuthouse". A new piece needs its two fields, a row here and its entries
// in describe.
std::vector<furnitureControlls::Piece> furnitureControlls::pieces() {
    return {
        {"LitetBordVR", &bordVR, &bordVRPos},
        {"LampaVR", &lampaVR, &lampaVRPos},
        {"TavlaVR", &TavlaVR, &TavlaVRPos},
        {"RumBVTavla", &TavlaRumBV, &TavlaRumBVPos},
        {"RumBVLampa", &LampaRumBV, &LampaRumBVPos},
        {"LjusstakeHall", &LjusstakeHall, &LjusstakeHallPos},
        {"LjusstakeHall2", &LjusstakeHall2, &LjusstakeHallPos2},
        {"LjusstakeCellar", &LjusstakeCellar, &LjusstakeCellarPos},
        {"LitenTavla1", &LitenTavla1, &LitenTavla1Pos},
        {"LitenTavla2", &LitenTavla2, &LitenTavla2Pos},
        {"LitenTavla3", &LitenTavla3, &LitenTavla3Pos},
        {"TavlaSR1", &TavlaSR1, &TavlaSR1Pos},
        {"ChairSR1", &ChairSR1, &ChairSR1Pos},
        {"Galge", &Galge, &GalgePos},
        {"LampaSR2", &LampaSR2, &LampaSR2Pos},
        {"LitetBordSR3", &LitetBordSR3, &LitetBordSR3Pos},
        {"TavlaSR3", &TavlaSR3, &TavlaSR3Pos},
        {"TavlaKitchen", &TavlaKitchen, &TavlaKitchenPos},
        {"Tallrik1", &Tallrik1, &Tallrik1Pos},
        {"Tallrik2", &Tallrik2, &Tallrik2Pos},
        {"Tallrik3", &Tallrik3, &Tallrik3Pos},
        {"GallerDoor", &GallerDoor, &GallerDoorPos},
        {"WoodenBox", &WoodenBox, &WoodenBoxPos},
        {"Pedistal", &Pedistal, &PedistalPos},
        {"ManikinDoll", &Manikin, &ManikinPos},
        {"MetalCanOuthouse", &BurkOH, &BurkOHPos},
    };
}

// These strings follow the field names, not the object names in pieces(): the table called
// "bordVR" here is "LitetBordVR" there.
void furnitureControlls::describe(Fields& f) {
    f.field("bordVR", bordVR);
    f.field("bordVRPos", bordVRPos);
    f.field("lampaVR", lampaVR);
    f.field("lampaVRPos", lampaVRPos);
    f.field("TavlaVR", TavlaVR);
    f.field("TavlaVRPos", TavlaVRPos);
    f.field("TavlaRumBV", TavlaRumBV);
    f.field("TavlaRumBVPos", TavlaRumBVPos);
    f.field("LampaRumBV", LampaRumBV);
    f.field("LampaRumBVPos", LampaRumBVPos);
    f.field("LjusstakeHall", LjusstakeHall);
    f.field("LjusstakeHallPos", LjusstakeHallPos);
    f.field("LjusstakeHall2", LjusstakeHall2);
    f.field("LjusstakeHallPos2", LjusstakeHallPos2);
    f.field("LjusstakeCellar", LjusstakeCellar);
    f.field("LjusstakeCellarPos", LjusstakeCellarPos);
    f.field("LitenTavla1", LitenTavla1);
    f.field("LitenTavla1Pos", LitenTavla1Pos);
    f.field("LitenTavla2", LitenTavla2);
    f.field("LitenTavla2Pos", LitenTavla2Pos);
    f.field("LitenTavla3", LitenTavla3);
    f.field("LitenTavla3Pos", LitenTavla3Pos);
    f.field("TavlaSR1", TavlaSR1);
    f.field("TavlaSR1Pos", TavlaSR1Pos);
    f.field("ChairSR1", ChairSR1);
    f.field("ChairSR1Pos", ChairSR1Pos);
    f.field("Galge", Galge);
    f.field("GalgePos", GalgePos);
    f.field("LampaSR2", LampaSR2);
    f.field("LampaSR2Pos", LampaSR2Pos);
    f.field("LitetBordSR3", LitetBordSR3);
    f.field("LitetBordSR3Pos", LitetBordSR3Pos);
    f.field("TavlaSR3", TavlaSR3);
    f.field("TavlaSR3Pos", TavlaSR3Pos);
    f.field("TavlaKitchen", TavlaKitchen);
    f.field("TavlaKitchenPos", TavlaKitchenPos);
    f.field("Tallrik1", Tallrik1);
    f.field("Tallrik1Pos", Tallrik1Pos);
    f.field("Tallrik2", Tallrik2);
    f.field("Tallrik2Pos", Tallrik2Pos);
    f.field("Tallrik3", Tallrik3);
    f.field("Tallrik3Pos", Tallrik3Pos);
    f.field("GallerDoor", GallerDoor);
    f.field("GallerDoorPos", GallerDoorPos);
    f.field("WoodenBox", WoodenBox);
    f.field("WoodenBoxPos", WoodenBoxPos);
    f.field("Pedistal", Pedistal);
    f.field("PedistalPos", PedistalPos);
    f.field("Manikin", Manikin);
    f.field("ManikinPos", ManikinPos);
    f.field("BurkOH", BurkOH);
    f.field("BurkOHPos", BurkOHPos);
    f.field("cleanUpsStarted", cleanUpsStarted);
    f.op("cleanUp", &furnitureControlls::cleanUp);
}

Routine furnitureControlls::cleanUp() {
    // Counts starts, not finished runs: it rises before the first search, even when nothing has
    // fallen.
    ++cleanUpsStarted;
    Engine& e = engine();
    // The list lives in the coroutine, so the loop can go on using it after each wait.
    const std::vector<Piece> list = pieces();
    for (const Piece& p : list) {
        // "WoodenBox" is searched for as "WoodenBox(Clone)".
        const std::string fallen = std::string(p.name) + "(Clone)";
        SceneObject* old = e.find(fallen);
        // A piece that has not fallen is skipped before the wait, so it adds no delay. Two fallen
        // pieces take about 1 s, all 26 about 13 s.
        if (!old) continue;
        e.destroy(*old);
        Obj fresh;
        // The row holds pointers to the fields, so one star tests whether the field is set and two
        // reach the template. If either is unset, `fresh` stays empty, but the wait below is still
        // taken.
        if (*p.furniture && *p.home)
            fresh = Obj(e.spawn(**p.furniture, (*p.home)->position(), (*p.home)->rotation()));
        else
            logWarn("furnitureControlls: '", p.name, "' has no ", *p.furniture ? "home" : "template",
                    "; it is removed and not put back");
        // `fresh` is tested after this wait and not before it, because the copy can be gone by
        // then.
        co_await wait(kRenameWait);
        // The fresh copy takes the plain name; it is renamed itself rather than looked up by its
        // copy name, so a template named otherwise than the piece still comes back as the piece.
        if (fresh) fresh->setName(p.name);
    }
}
