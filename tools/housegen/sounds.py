"""The house's sounds: gives every sound source and clip field of the generated house the clip made
for it (tools/soundgen/sounds.json), so that unlike sounds never share a clip.

`assign(roots)` walks scene or prefab objects after they are built and renames clips by what they
belong to: the kind of door or drawer, the falling object's material, the holder and its field.
Content that other modules add with the generic clips keeps them until a rule here names it.
"""
import re

# door components -> the door kind of the clip names door_<kind>_<action>
DOOR_KIND_BY_TYPE = {
    "OpenCloseDoors": "room", "OpenCloseSmallDoors": "small", "OpenCloseKitchenDoor1": "cupboard",
    "OpenCloseKitchenDoor2": "cupboard", "OpenCloseGarde1": "wardrobe", "openCloseVitrindoorVRL": "vitrine",
    "openCloseVitrindoorVRR": "vitrine", "openCloseVitrindoorL": "vitrine", "openCloseVitrindoorR": "vitrine",
    "openCloseMotorhuv": "hood", "openCloseBaklucka": "trunk", "prisonDoorOpenClose": "cell",
    "OpenCloseBackdoor": "back", "OpenCloseDoorVind": "attic", "OpenCloseKyl": "fridge",
    "OpenCloseOldDoor": "room", "OpenCloseLeftOldDoor": "room",
}
DOOR_KIND_BY_NAME = {"bastuDoor": "sauna", "backDoor": "back", "vindDoor": "attic", "kylDoor": "fridge"}
DOOR_FIELDS = {"doorOpen": "open", "doorClose": "close", "doorLockedLjud": "locked", "doorUnLockedLjud": "unlock",
               "doorLjud": "open", "doorLjud2": "close"}
DRAWER_KIND_BY_TYPE = {"OpenCloseLoda1": "small", "OpenCloseLoda2": "big"}
DRAWER_FIELDS = {"LodaUt": "out", "LodaIn": "in"}

# (component type or "*", field) -> clip
FIELD_CLIPS = {
    ("soundEffects", "PCaught"): "capture_sting", ("soundEffects", "PCaughtNightmare"): "capture_scream",
    ("soundEffects", "exitDoorOpen"): "exit_door_open", ("soundEffects", "playerHit"): "player_hit",
    ("soundEffects", "hukaSig"): "player_crouch", ("soundEffects", "stand"): "player_stand",
    ("soundEffects", "bedNer"): "bed_under", ("soundEffects", "bedUpp"): "bed_out",
    ("soundEffects", "manakin"): "mannequin_turn", ("soundEffects", "crossbowShoot"): "crossbow_shoot",
    ("soundEffects", "crossbowLoad"): "crossbow_load", ("soundEffects", "inCoffin"): "coffin_in",
    ("soundEffects", "OutCoffin"): "coffin_out", ("soundEffects", "landSound"): "player_land",
    ("soundEffects", "landBRSound"): "player_land_well", ("soundEffects", "fallFloor"): "floor_break",
    ("soundEffects", "placeTavelbit"): "picture_piece_place", ("soundEffects", "gunShot"): "gun_shot",
    ("soundEffects", "inCar"): "car_in", ("soundEffects", "outCar"): "car_out",
    ("soundEffects", "shotgunLoad"): "gun_load", ("soundEffects", "shotgunEmpty"): "gun_empty",
    ("soundEffects", "pickUpLoaded"): "gun_pickup_loaded", ("soundEffects", "remoteSound"): "remote_click",
    ("soundEffectsBeds", "PCaught"): "capture_sting",
    ("backgroundSound", "knappLjud"): "button_click", ("soundEffectsMenu", "knappLjud"): "button_click",
    ("ButtonClicks", "buttonclick"): "menu_select", ("ButtonClicks", "bearTrap"): "menu_beartrap",
    ("SoundEffectsPlayerInBed", "startText"): "day_sting",
    ("splashScreenStart", "sound"): "splash_sting", ("splashScreenStart", "sound2"): "day_sting",
    ("klockaRinger", "klockljud"): "clock_strike", ("generatorSound", "generatorStart"): "generator_start",
    ("playerFallingSound", "fallWindSound"): "fall_wind",
    ("FadeHuntMusic", "huntingMusic"): "music_hunt", ("FadeHuntMusic", "fightIlvaneMusic"): "music_fight",
    ("FadeHuntMusic", "headHuntMusic"): "music_headhunt", ("FadeHuntMusic", "bookMusic"): "music_book",
    ("openDoors", "doorLocked"): "door_room_locked", ("openDoors", "doorLockedLjud"): "door_cell_locked",
    ("openDoors", "switchOnOff"): "switch_click", ("openDoors", "bastuBomNer"): "sauna_bar",
    ("openDoors", "bakluckaLocked"): "door_trunk_locked", ("openDoors", "garagePortSound"): "garage_door",
    ("openDoors", "brokenCarDoor"): "car_door_broken",
    ("PickUp", "plockaUppObject"): "pickup_object", ("PickUp", "plockaUppNyckel"): "pickup_key",
    ("PickUp", "plockaUppCrossbow"): "crossbow_load", ("PickUp", "pickUpTeddy"): "pickup_teddy",
    ("PickUp", "pickUpGascan"): "pickup_gascan",
    ("VorlaSounds", "skratt"): "vorla_laugh",
    ("onlySound", "ObjectLjud"): "fall_plank",
    ("soundEffects2", "sword"): "sword_swing", ("soundEffects2", "pain"): "ilvane_pain",
    ("soundEffects2", "die"): "ilvane_die",
    ("endSound", "playerEnd"): "ending_escape",
}
LIST_CLIPS = {
    ("Footsteps", "footstepConcrete"): ["step_wood_1", "step_wood_2", "step_wood_3"],
    ("Footsteps", "footstepConcreteSticky"): ["step_sticky_1", "step_sticky_2", "step_sticky_3"],
    ("Footsteps", "footstepGrus"): ["step_gravel_1", "step_gravel_2", "step_gravel_3"],
    ("Footsteps", "footstepStairs"): ["step_stairs_1", "step_stairs_2", "step_stairs_3"],
    ("Footsteps", "footstepGrass"): ["step_grass_1", "step_grass_2", "step_grass_3"],
    ("VorlaFootstep", "footstepVorla"): ["vstep_wood_1", "vstep_wood_2", "vstep_wood_3"],
    ("VorlaFootstep", "footstepGrusVorla"): ["vstep_gravel_1", "vstep_gravel_2", "vstep_gravel_3"],
    ("VorlaFootstep", "footstepStairsVorla"): ["vstep_stairs_1", "vstep_stairs_2", "vstep_stairs_3"],
    ("VorlaFootstep", "footstepGrassVorla"): ["vstep_grass_1", "vstep_grass_2", "vstep_grass_3"],
    ("VorlaSounds", "Glaugh"): ["vorla_breath_1", "vorla_breath_2", "vorla_laugh_short"],
}

SURFACE_FIELDS = {"Footsteps": ["footstepStairs", "footstepGrass"],
                  "VorlaFootstep": ["footstepStairsVorla", "footstepGrassVorla"]}

# the default clip of a sound source, by its object's name
SOURCE_CLIPS = {
    "ljudHolder": "capture_sting", "soundHolder": "day_sting", "soundHolder2": "amb_house",
    "musicHolder": "music_house", "musicHolderNightmare": "music_house", "kliverUrBedLjud": "bed_climb_out",
    "Sound1": "amb_house", "Sound3": "amb_house", "SoundIn": "amb_house", "Sound2": "amb_wind", "SoundOut": "amb_wind",
    "teddyMusicHolder": "music_teddy", "VorlaHuntMusicHolder": "music_hunt", "spraySoundHolder": "spray_hiss",
    "nightSoundHolder": "amb_night", "momHuntMusicHolder": "music_hunt", "cricketsHolder": "amb_crickets",
    "forestSound": "amb_forest", "bastuSteamHolder": "amb_steam", "generator": "generator_run",
    "klocka": "clock_strike", "Kameralampa": "camera_beep", "fallSoundHolder": "fall_wind",
    "Player": "door_room_locked", "Main Camera": "step_wood_1", "playerSounds": "player_hit",
    "vorlaSounds": "vorla_breath_1", "animationHolder": "vstep_wood_1",
    "bedSound1": "capture_sting", "bedSound2": "capture_sting", "bedSound3": "capture_sting",
    "Splash": "splash_sting",
}

# falling objects: the template's name -> its fall clip (else by its old material clip)
FALL_BY_TEMPLATE = {
    "Teddy": "fall_soft", "newbook": "fall_book", "newmessage": "fall_book", "newmeat": "fall_meat",
    "newmelon": "fall_melon", "newgascan": "fall_gascan", "MetalCanOuthouse": "fall_gascan",
    "newcarbattery": "fall_heavy", "newoldShotgun": "fall_gun", "newarmborst": "fall_gun", "newgunDel2": "fall_gun",
    "newexitKey": "fall_key", "newhanglockKey": "fall_key", "newsafeKey": "fall_key", "newweaponKey": "fall_key",
    "newspecialkey": "fall_key", "newcarKey": "fall_key", "newplayhouseKey": "fall_key",
    "newpadlockCode": "fall_key", "newsparkplug": "fall_key", "newtopplock": "fall_tool",
    "newAvbitare": "fall_tool", "newwrench": "fall_tool", "newscrewdriver": "fall_tool", "newHammare": "fall_tool",
    "newbrunnsvev": "fall_tool", "newgunDel1": "fall_tool", "newgunDel3": "fall_tool",
    "newbattery": "fall_plastic", "newremote": "fall_plastic", "newpepperspray": "fall_metal",
    "newplanka": "fall_plank", "newvas": "fall_vase", "newvas2": "fall_vase",
    "ChairSR1": "fall_furniture", "LitetBordSR3": "fall_furniture", "LitetBordVR": "fall_furniture",
    "ManikinDoll": "fall_furniture", "WoodenBox": "fall_box",
    "LampaSR2": "fall_lamp", "LampaVR": "fall_lamp", "RumBVLampa": "fall_lamp", "GallerDoor": "fall_heavy",
}
FALL_FIELDS = {"ObjectLjud"}
FALL_TYPES = {"HandObjectFalls", "objectFallFloor", "ljusstakeFallFloar"}
CREAKS = 4  # floor_creak_1 .. floor_creak_4

# How far sources carry (minDistance: full level inside it, then falling as min / distance).
# Her steps and voice carry through the house so that they warn before she is in sight.
CARRY = {"VorlaParent": 3.5}
DOOR_CARRY = 2.0
# The house music sits under the sounds the player must hear.
SOURCE_VOLUMES = {"musicHolder": 0.35, "musicHolderNightmare": 0.35}


def _digits(name):
    m = re.search(r"(\d+)$", name)
    return int(m.group(1)) if m else 0


def _door_kind(o):
    if o["name"] in DOOR_KIND_BY_NAME:
        return DOOR_KIND_BY_NAME[o["name"]]
    for c in o.get("components", []):
        if c.get("type") in DOOR_KIND_BY_TYPE:
            return DOOR_KIND_BY_TYPE[c["type"]]
    return None


def _drawer_kind(o):
    for c in o.get("components", []):
        if c.get("type") in DRAWER_KIND_BY_TYPE:
            return DRAWER_KIND_BY_TYPE[c["type"]]
    return None


def _assign_object(o, template):
    name = o["name"]
    comps = o.get("components", [])
    door, drawer = _door_kind(o), _drawer_kind(o)
    creak = None
    if any(c.get("type") == "VorlaHear" for c in comps):
        creak = "floor_creak_%d" % (_digits(name) % CREAKS + 1)
    fall = None
    if any(c.get("type") in FALL_TYPES for c in comps) and template in FALL_BY_TEMPLATE:
        fall = FALL_BY_TEMPLATE[template]
    for c in comps:
        t = c.get("type")
        for field in SURFACE_FIELDS.get(t, []):  # stairs and grass: fields the builders do not set
            c.setdefault(field, [])
        for field, value in list(c.items()):
            if (t, field) in FIELD_CLIPS and isinstance(value, str):
                c[field] = FIELD_CLIPS[(t, field)]
            elif (t, field) in LIST_CLIPS and isinstance(value, list):
                c[field] = list(LIST_CLIPS[(t, field)])
            elif door and field in DOOR_FIELDS and isinstance(value, str):
                c[field] = "door_%s_%s" % (door, DOOR_FIELDS[field])
            elif drawer and field in DRAWER_FIELDS:
                c[field] = "drawer_%s_%s" % (drawer, DRAWER_FIELDS[field])
            elif t == "VorlaHear" and field == "PlayerLjud":
                c[field] = creak
            elif fall and field in FALL_FIELDS and t in FALL_TYPES:
                c[field] = fall
        if t == "AudioSource":
            if template in CARRY:
                c["minDistance"], c["maxDistance"] = CARRY[template], 60.0
            elif door or drawer:
                c["minDistance"] = DOOR_CARRY
            if door:
                c["clip"] = "door_%s_open" % door
            elif drawer:
                c["clip"] = "drawer_%s_out" % drawer
            elif creak:
                c["clip"] = creak
            elif name == "fallSensor" and template in FALL_BY_TEMPLATE:
                c["clip"] = FALL_BY_TEMPLATE[template]
            elif name in SOURCE_CLIPS:
                c["clip"] = SOURCE_CLIPS[name]
                if name in SOURCE_VOLUMES:
                    c["volume"] = SOURCE_VOLUMES[name]
            else:  # a sound volume plays what its noise component names
                own = [x[f] for x in comps for f in FALL_FIELDS if isinstance(x.get(f), str)]
                if own:
                    c["clip"] = own[0]
    # a falling object's sensor carries the sound; its template is the root's name
    for child in o.get("children", []):
        _assign_object(child, template)


def assign(roots):
    """Renames the clips of `roots` (scene objects or prefab roots) in place; returns them."""
    for o in roots:
        _assign_object(o, o["name"])
    return roots


def assigned(prefabs):
    """The same for a {name: prefab} table."""
    assign(list(prefabs.values()))
    return prefabs


def _caption_text(name, pos):
    return {"name": name, "position": [0, 0, 0], "active": False, "components": [
        {"type": "UiRect", "anchorMin": [0.5, 0.5, 0], "anchorMax": [0.5, 0.5, 0], "pivot": [0.5, 0.5, 0],
         "sizeDelta": [420, 50, 0], "anchoredPosition": [pos[0], pos[1], 0]},
        {"type": "Text", "text": "", "fontSize": 26, "color": [0.95, 0.92, 0.85, 1]}]}


def add_captions(roots):
    """The sound captions on the in-game canvas: left, centre and right, low on the screen."""
    for o in roots:
        if o["name"] != "Canvas":
            continue
        p = "Canvas/soundCaptions/"
        o.setdefault("children", []).append({
            "name": "soundCaptions", "position": [0, 0, 0],
            "components": [{"type": "soundCaptions", "captionLeft": p + "captionLeft",
                            "captionCentre": p + "captionCentre", "captionRight": p + "captionRight"}],
            "children": [_caption_text("captionLeft", (-400, -230)), _caption_text("captionCentre", (0, -280)),
                         _caption_text("captionRight", (400, -230))]})
        return
