"""Field work content: the implement templates, the worked field with its tiles and paintable
ground, the fields manager and the tutorial. build_scenes.py places these in the farm.

Implements face away from the tractor once mounted (their local +Z points backwards), so a
mounted implement's hitch eye sits on its local -Z side; the disk cultivator is pulled and
faces the way it travels, its eye at the front (+Z).
"""
from ui import call

# The worked part of field 0: tiles of TILE metres, COLUMNS along x, ROWS along z, centred on
# the field. Leaves a headland inside the fence wide enough to turn with a 5 m implement.
TILE = 2.0
COLUMNS = 10
ROWS = 15
# Paintable ground: chunks of CHUNK_X x CHUNK_Z metres with a vertex every half metre.
CHUNKS_X, CHUNKS_Z = 2, 4
VERTEX_STEP = 0.5

ORANGE_PAINT = [0.95, 0.45, 0.1]
STEEL = [0.32, 0.33, 0.36]
DARK = [0.16, 0.16, 0.18]
GREEN_PAINT = [0.15, 0.5, 0.22]
BLUE_PAINT = [0.2, 0.42, 0.75]
YELLOW_PAINT = [0.95, 0.78, 0.15]

# Base look: straw stubble; red: cultivated earth; green: sown; blue: sprayed (sown, wet).
FIELD_GROUND = {
    "name": "FieldGround", "color": [0.9, 0.8, 0.52],
    "texture": {"procedural": "cloudy", "size": 128, "colors": [[0.82, 0.72, 0.48], [1.0, 0.94, 0.78]], "cells": 16,
                "seed": 8},
    "textureScale": [4, 4], "vertexColors": "splat", "smoothness": 0,
    "splat": [
        {"color": [0.82, 0.66, 0.55], "texture": {"procedural": "soil", "size": 128, "count": 10, "seed": 2}},
        {"color": [0.55, 0.62, 0.42], "texture": {"procedural": "soil", "size": 128, "count": 10, "seed": 4}},
        {"color": [0.42, 0.5, 0.36], "texture": {"procedural": "soil", "size": 128, "count": 10, "seed": 6}},
        {"color": [1, 1, 1], "texture": {"procedural": "soil", "size": 128, "count": 10, "seed": 9}},
    ]}
CROP_TEXTURE = {"procedural": "cropPlant", "width": 64, "height": 128, "seed": 7}
STUBBLE_TEXTURE = {"procedural": "cropPlant", "width": 64, "height": 128, "seed": 21}


def obj(id_, pos=(0, 0, 0), rot=(0, 0, 0), comps=None, children=None, active=True, tag=None, scale=None, name=None):
    o = {"id": id_, "position": list(pos), "rotation": list(rot), "components": comps or []}
    if children:
        o["children"] = children
    if not active:
        o["active"] = False
    if tag:
        o["tag"] = tag
    if scale is not None:
        o["scale"] = scale
    if name:
        o["name"] = name
    return o


def shape(id_, mesh, color, pos, rot=(0, 0, 0), shadows=True, material="Painted"):
    m = dict(mesh)
    m["color"] = color
    return obj(id_, pos, rot, [{"type": "MeshFilter", "mesh": m},
                               {"type": "MeshRenderer", "materials": [material], "castShadows": shadows}])


def box(id_, size, color, pos, rot=(0, 0, 0)):
    return shape(id_, {"shape": "box", "size": list(size)}, color, pos, rot)


def cyl(id_, radius, height, color, pos, rot=(0, 0, 0), segments=16):
    return shape(id_, {"shape": "cylinder", "radius": radius, "height": height, "segments": segments}, color, pos, rot)


def box_trigger(size, center=(0, 0, 0)):
    return {"type": "BoxCollider", "size": list(size), "center": list(center), "isTrigger": True}


def box_solid(size, center=(0, 0, 0)):
    return {"type": "BoxCollider", "size": list(size), "center": list(center)}


def sound(id_, clip, loop=False, volume=0.6):
    return obj(id_, comps=[{"type": "AudioSource", "clip": clip, "loop": loop, "volume": volume,
                            "spatial": False}])


def dust(id_, pos, color=(0.55, 0.45, 0.32)):
    return obj(id_, pos, (-35, 0, 0), [{
        "type": "ParticleSystem", "emissionRate": 26, "startLifetime": 1.6, "startSpeed": 1.2, "speedVariation": 0.5,
        "startSize": 0.6, "endSize": 2.2, "startColor": list(color) + [0.55], "endColor": list(color) + [0.0],
        "gravity": [0, 0.25, 0], "drag": 0.6, "coneAngle": 45, "shapeRadius": 1.2, "maxParticles": 200}])


def painters(id_, xs, z, channel, radius=0.6, extra=None):
    kids = [obj("%s%d" % (id_, i), (x, 0.9, z), comps=[{"type": "vx_Painter2", "color": channel, "Radius": radius}])
            for i, x in enumerate(xs)]
    return obj(id_, children=kids + (extra or []), active=False)


def hitch_parts(root, eye_z, handler, component):
    """The hitch eye and the trigger round it, relayed to the implement's hitch handler."""
    return [
        obj("HitchEye", (0, 0.63, eye_z)),
        obj("HitchTrigger", (0, 0.63, eye_z), comps=[
            box_trigger((1.4, 1.2, 1.4)),
            {"type": "TriggerDetector", "Enter": [call(root, handler, component)]}]),
    ]


# ------------------------------------------------------------------ mounted implements

def toolbar_frame(color, eye_z=-0.15):
    """The A-frame from the hitch eye to a 5 m toolbar."""
    return [
        box("Toolbar", (5.0, 0.16, 0.18), color, (0, 0.55, 0.45)),
        box("FrameL", (0.12, 0.12, 0.9), color, (-0.35, 0.6, 0.1), (0, 20, 0)),
        box("FrameR", (0.12, 0.12, 0.9), color, (0.35, 0.6, 0.1), (0, -20, 0)),
        box("Mast", (0.1, 0.5, 0.1), color, (0, 0.85, 0.2)),
        box("EyePlate", (0.3, 0.18, 0.1), STEEL, (0, 0.63, eye_z)),
    ]


def cultivator_template():
    root = "cultivator"
    tines = []
    for i in range(9):
        x = -2.2 + i * 0.55
        z = 0.62 if i % 2 == 0 else 0.82
        tines.append(box("Tine%d" % i, (0.06, 0.55, 0.08), STEEL, (x, 0.3, z), (25, 0, 0)))
        tines.append(box("Point%d" % i, (0.12, 0.05, 0.16), DARK, (x, 0.05, z + 0.12)))
    roller = [cyl("Roller", 0.2, 5.0, STEEL, (0, 0.22, 1.3), (0, 0, 90), 14),
              box("RollerArmL", (0.08, 0.08, 0.9), ORANGE_PAINT, (-2.4, 0.4, 0.9), (-15, 0, 0)),
              box("RollerArmR", (0.08, 0.08, 0.9), ORANGE_PAINT, (2.4, 0.4, 0.9), (-15, 0, 0))]
    return {"object": obj(root, name="Cultivator", comps=[
        {"type": "Rigidbody", "mass": 300},
        box_solid((5.0, 0.5, 0.9), (0, 0.5, 0.45)),
        box_trigger((5.2, 1.0, 1.8), (0, 0.5, 0.9)),
        {"type": "vx_Cultivator", "_collider": "HitchTrigger#BoxCollider", "attachmentPoint": "HitchEye",
         "skider": "WorkLeft", "skider2": "WorkRight", "ploughingSound": "Rumble#AudioSource",
         "AttachSound": "Clank#AudioSource"},
    ], children=toolbar_frame(ORANGE_PAINT) + tines + roller + hitch_parts(root, -0.15, "FixedReciver", "vx_Cultivator") + [
        painters("WorkLeft", (-2.0, -1.0, 0.0), 1.45, "Red", extra=[dust("DustLeft", (-1.3, 0.15, 1.4))]),
        painters("WorkRight", (1.0, 2.0), 1.45, "Red", extra=[dust("DustRight", (1.3, 0.15, 1.4))]),
        sound("Rumble", "SoilRumble", True, 0.45),
        sound("Clank", "HitchClank", False, 0.8),
    ])}


def seeder_template():
    root = "seeder"
    coulters = [box("Coulter%d" % i, (0.05, 0.45, 0.3), STEEL, (-2.25 + i * 0.5, 0.28, 0.7), (10, 0, 0))
                for i in range(10)]
    hopper = [box("Hopper", (4.6, 0.7, 0.9), GREEN_PAINT, (0, 1.15, 0.65)),
              box("HopperLid", (4.7, 0.08, 1.0), DARK, (0, 1.53, 0.65)),
              box("Chute", (4.2, 0.35, 0.2), STEEL, (0, 0.7, 0.75))]
    return {"object": obj(root, name="Seeder", comps=[
        {"type": "Rigidbody", "mass": 350},
        box_solid((5.0, 1.1, 1.0), (0, 0.85, 0.6)),
        box_trigger((5.2, 1.0, 1.8), (0, 0.5, 0.9)),
        {"type": "vx_Seeder", "_collider": "HitchTrigger#BoxCollider", "attachmentPoint": "HitchEye",
         "SeedingProducts": "Wheat", "SkidmakeVorlet": "WorkLeft", "SkidmakeVorlet2": "WorkRight",
         "SeedingSound": "Rattle#AudioSource", "AttachSound": "Clank#AudioSource"},
    ], children=toolbar_frame(GREEN_PAINT) + coulters + hopper + hitch_parts(root, -0.15, "FixedReciver", "vx_Seeder") + [
        painters("WorkLeft", (-2.0, -1.0, 0.0), 1.45, "Green", extra=[dust("DustLeft", (-1.3, 0.15, 1.4))]),
        painters("WorkRight", (1.0, 2.0), 1.45, "Green", extra=[dust("DustRight", (1.3, 0.15, 1.4))]),
        sound("Rattle", "SeedRattle", True, 0.35),
        sound("Clank", "HitchClank", False, 0.8),
    ])}


def sprayer_template():
    root = "sprayer"
    nozzles = [box("Nozzle%d" % i, (0.05, 0.12, 0.05), DARK, (-2.4 + i * 0.6, 0.62, 1.1)) for i in range(9)]
    mist = obj("Mist", (0, 0.6, 1.1), (90, 0, 0), [{
        "type": "ParticleSystem", "playOnAwake": False, "emissionRate": 70, "startLifetime": 0.9, "startSpeed": 1.6,
        "speedVariation": 0.4, "startSize": 0.35, "endSize": 1.4, "startColor": [0.92, 0.96, 1.0, 0.45],
        "endColor": [0.92, 0.96, 1.0, 0.0], "gravity": [0, -0.6, 0], "drag": 1.2, "coneAngle": 30,
        "shapeRadius": 2.5, "maxParticles": 300}])
    return {"object": obj(root, name="Sprayer", comps=[
        {"type": "Rigidbody", "mass": 400},
        box_solid((1.6, 1.1, 1.2), (0, 0.95, 0.5)),
        box_trigger((5.4, 1.0, 1.8), (0, 0.5, 1.0)),
        {"type": "vx_SprayMachine", "_collider": "HitchTrigger#BoxCollider", "attachmentPoint": "HitchEye",
         "Effects": "Mist#ParticleSystem", "SparyAudio": "Hiss#AudioSource", "skider": "WorkLeft",
         "skider2": "WorkRight", "AttachSound": "Clank#AudioSource"},
    ], children=[
        cyl("Tank", 0.6, 1.3, [0.92, 0.92, 0.9], (0, 1.05, 0.5), (0, 0, 90), 20),
        box("TankFrame", (1.5, 0.12, 1.2), BLUE_PAINT, (0, 0.5, 0.5)),
        box("Boom", (5.2, 0.08, 0.08), BLUE_PAINT, (0, 0.7, 1.1)),
        box("BoomStay", (0.08, 0.45, 0.08), BLUE_PAINT, (0, 0.9, 1.1)),
        box("EyePlate", (0.3, 0.18, 0.1), STEEL, (0, 0.63, -0.15)),
        box("Drawbar", (0.12, 0.12, 0.5), BLUE_PAINT, (0, 0.63, 0.05)),
    ] + nozzles + hitch_parts(root, -0.15, "FixedReciver", "vx_SprayMachine") + [
        mist,
        painters("WorkLeft", (-2.0, -1.0, 0.0), 1.5, "Blue"),
        painters("WorkRight", (1.0, 2.0), 1.5, "Blue"),
        sound("Hiss", "SprayHiss", True, 0.35),
        sound("Clank", "HitchClank", False, 0.8),
    ])}


# ------------------------------------------------------------------ the disk cultivator

def disk_cultivator_template():
    root = "diskCultivator"
    discs = []
    for row, z in enumerate((-0.3, 0.5)):
        for i in range(9):
            x = -2.2 + i * 0.55 + (0.27 if row else 0)
            discs.append(cyl("Disc%d_%d" % (row, i), 0.28, 0.04, STEEL, (x, 0.3, z), (0, 15 if row else -15, 90), 14))
    wheels = []
    for side, x in (("L", -1.3), ("R", 1.3)):
        wheels.append(obj("WheelCollider" + side, (x, 0.45, -1.0),
                          comps=[{"type": "vx_WheelCollider", "WheelRadius": 0.43, "SuspensionDistance": 0.2,
                                  "Spring": 30000, "Damper": 2500, "TargetPosition": 0.3, "Mass": 20}]))
        wheels.append(obj("Wheel" + side, (x, 0.43, -1.0), children=[
            obj("Tyre" + side, scale=[0.55, 0.55, 0.55], comps=[
                {"type": "MeshFilter", "mesh": "Wheel"}, {"type": "MeshRenderer", "materials": ["Painted"]}])]))
    return {"object": obj(root, name="DiskCultivator", comps=[
        {"type": "Rigidbody", "mass": 650},
        box_solid((4.8, 0.35, 2.2), (0, 0.75, 0.0)),
        {"type": "DiskCultivator", "wheels": [
            {"wheelCollider": "WheelColliderL#vx_WheelCollider", "wheelTransform": "WheelL"},
            {"wheelCollider": "WheelColliderR#vx_WheelCollider", "wheelTransform": "WheelR"}],
         "COM": "CenterOfMass", "Speed": 13, "maxMoterTorque": 800, "antiRoll": 20000,
         "attachmentPoint": "HitchEye", "_Hukcolider": "HitchTrigger#BoxCollider", "Stand": "Stand",
         "AttachShound": "Clank#AudioSource", "Skiders": ["WorkLeft", "WorkRight"]},
        {"type": "WheelFitter"},
    ], children=[
        box("MainBeam", (4.8, 0.18, 0.18), YELLOW_PAINT, (0, 0.75, 0.0)),
        box("RearBeam", (4.8, 0.18, 0.18), YELLOW_PAINT, (0, 0.75, 0.6)),
        box("FrontBeam", (4.8, 0.18, 0.18), YELLOW_PAINT, (0, 0.75, -0.6)),
        box("Axle", (2.8, 0.12, 0.12), STEEL, (0, 0.55, -1.0)),
        box("Tongue", (0.16, 0.16, 2.2), YELLOW_PAINT, (0, 0.68, 1.6)),
        box("EyePlate", (0.3, 0.16, 0.16), STEEL, (0, 0.63, 2.75)),
        obj("CenterOfMass", (0, 0.45, 0.0)),
        obj("Stand", children=[box("StandLeg", (0.1, 0.6, 0.1), STEEL, (0, 0.3, 2.5))]),
        obj("HitchEye", (0, 0.63, 2.78)),
        obj("HitchTrigger", (0, 0.63, 2.8), comps=[
            box_trigger((1.4, 1.2, 1.4)),
            {"type": "TriggerDetector", "Enter": [call(root, "Receiver", "DiskCultivator")]}]),
        obj("DiscTrigger", comps=[
            box_trigger((5.0, 1.0, 2.0), (0, 0.5, 0.1)),
            {"type": "TriggerDetector", "Enter": [call(root, "Receiver2", "DiskCultivator")],
             "Exit": [call(root, "ReceiverExit", "DiskCultivator")]}]),
        painters("WorkLeft", (-2.0, -1.0, 0.0), -1.5, "Red", extra=[dust("DustLeft", (-1.3, 0.15, -1.5))]),
        painters("WorkRight", (1.0, 2.0), -1.5, "Red", extra=[dust("DustRight", (1.3, 0.15, -1.5))]),
        sound("Clank", "HitchClank", False, 0.8),
    ] + discs + wheels)}


# ------------------------------------------------------------------ the field

def crop_templates():
    """Plants (grown in height from a sprout) and stubble: sprites that a tint colours."""
    def plant(id_, tint, scale_x):
        stalks = []
        for k, (x, z) in enumerate(((-0.5, -0.4), (0.45, -0.5), (-0.35, 0.5), (0.5, 0.45))):
            stalks.append(obj("%sStalk%d" % (id_, k), (x, 0, z), scale=[scale_x, 0.13, 1], comps=[
                {"type": "SpriteRenderer", "sprite": {"texture": CROP_TEXTURE, "pivot": [0.5, 0]}, "color": tint,
                 "billboard": "Vertical"}]))
        return obj(id_, scale=[1, 0.1, 1], children=stalks)

    def stubble(id_):
        stalks = []
        for k, (x, z) in enumerate(((-0.55, -0.45), (0.5, -0.55), (-0.4, 0.45), (0.55, 0.5), (0.0, 0.0))):
            stalks.append(obj("%sStalk%d" % (id_, k), (x, 0, z), scale=[1.5, 0.22, 1], comps=[
                {"type": "SpriteRenderer", "sprite": {"texture": STUBBLE_TEXTURE, "pivot": [0.5, 0]},
                 "color": [0.95, 0.82, 0.5, 1], "billboard": "Vertical"}]))
        return obj(id_, children=stalks)

    return obj("CropTemplates", active=False, children=[
        plant("WheatPlant", [0.55, 0.85, 0.35, 1], 1.0),
        plant("RicePlant", [0.45, 0.8, 0.45, 1], 0.8),
        plant("CornPlant", [0.35, 0.7, 0.25, 1], 1.3),
        stubble("WheatStubble"), stubble("RiceStubble"), stubble("CornStubble"),
    ])


def ground_chunks(prefix, width, depth):
    cw, cd = width / CHUNKS_X, depth / CHUNKS_Z
    cols, rows = int(round(cw / VERTEX_STEP)) + 1, int(round(cd / VERTEX_STEP)) + 1
    h, d = cw / 2, cd / 2
    chunks = []
    for i in range(CHUNKS_X):
        for k in range(CHUNKS_Z):
            x = -width / 2 + cw * (i + 0.5)
            z = -depth / 2 + cd * (k + 0.5)
            chunks.append(obj("%sGround%d_%d" % (prefix, i, k), (x, 0, z), comps=[
                {"type": "MeshFilter", "mesh": {"shape": "plane", "width": cw, "depth": cd, "columns": cols,
                                                "rows": rows, "color": [0, 0, 0, 0]}},
                {"type": "MeshRenderer", "materials": [FIELD_GROUND], "castShadows": False},
                {"type": "MeshCollider", "sharedMesh": {
                    "name": "FieldChunk", "positions": [-h, 0, -d, -h, 0, d, h, 0, d, h, 0, -d],
                    "uvs": [0, 0, 0, 1, 1, 1, 1, 0], "indices": [0, 1, 2, 0, 2, 3]}},
                {"type": "vx_Surface", "Tile_ID": "%sGround%d_%d" % (prefix, i, k)}]))
    return chunks


def field_objects(centre):
    """Field 0: the fields manager, the field with its tile layout and the paintable ground."""
    cx, cz = centre
    width, depth = COLUMNS * TILE, ROWS * TILE
    tile = obj("Field1Tile", (0, 0, 0), tag="FieldPatch", active=False, comps=[
        box_trigger((TILE, 0.6, TILE), (0, 0.3, 0)),
        {"type": "MainTile", "Tile_ID": "Field1Tile", "PlantsType": ["WheatPlant", "RicePlant", "CornPlant"],
         "thrashObjects": ["WheatStubble", "RiceStubble", "CornStubble"], "ParentID": 0, "GrowthTim": 10,
         "Manager": "FieldsManager#FieldsManager"}])
    field = obj("Field1Work", (cx, 0.0, cz), tag="FieldTag", comps=[
        box_trigger((width, 2.0, depth), (0, 1.0, 0)),
        {"type": "CreateField", "mainTile": "Field1Tile", "row": ROWS, "column": COLUMNS, "tileSize": TILE}],
        children=[tile])
    ground = obj("Field1Ground", (cx, 0.045, cz), children=ground_chunks("Field1", width, depth))
    manager = obj("FieldsManager", comps=[{"type": "FieldsManager", "ActiveFields": ["Field1Work"],
                                           "ActiveFieldsPlanes": ["Field1Ground"]}])
    return [manager, crop_templates(), field, ground]


def field_extent(centre):
    """The worked rectangle of field 0: (xmin, xmax, zmin, zmax)."""
    cx, cz = centre
    return (cx - COLUMNS * TILE / 2, cx + COLUMNS * TILE / 2, cz - ROWS * TILE / 2, cz + ROWS * TILE / 2)


# ------------------------------------------------------------------ tutorial

TUTORIAL_TEXTS = [
    "Welcome to the farm! This is your tractor. Tap OK and we will get the field ready together.",
    "Hold GO to drive and BRAKE to slow down; hold BRAKE when stopped to reverse. Steer with the wheel.",
    "The field up north-east has been harvested. Stubble stands on it: it needs cultivating.",
    "Your cultivator waits right behind the tractor. Reverse slowly onto it: it hitches by itself.",
    "Reverse onto the cultivator now.",
    "Hitched! Tap WORK to lower the cultivator and start it.",
    "The cultivator is working. Follow the arrow to the field and drive across it in rows.",
    "Hitched! Drive the trailer to the marker.",
    "Keep the load on board: drive gently.",
    "Well done! The trailer is where it belongs.",
    "Tap DETACH to leave an implement where it stands.",
    "Work every strip of the field: the bar at the top fills as the ground turns dark.",
    "The field is done. Great work, farmer!",
]


def tutorial_objects():
    return [{"id": "Tutorial", "components": [
        {"type": "TutorialSystem", "AllText": TUTORIAL_TEXTS},
        {"type": "Tutorial", "Texts": ["WorkHint"]}]}]
