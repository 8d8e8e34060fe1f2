#!/usr/bin/env python3
"""Writes the gameplay scene, the showcase yard and the small templates under content/.

The farm, its HUD and the level table are laid out here in code (positions, sizes and the
twenty level records) rather than typed as thousands of lines of JSON by hand. Run it after
changing the layout: python3 tools/content/build_scenes.py
"""
import json
import math
import os
import random

from ui import (BLUE, CIRCLE, CREAM, GREEN, ORANGE, PANEL, RED, ROUND, WOOD, button, call, image, node, rect,
                shadow, stretch, text)

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "content")


def write(path, data):
    full = os.path.join(ROOT, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "w") as f:
        json.dump(data, f, indent=1)
        f.write("\n")


# ------------------------------------------------------------------ world pieces

def mesh_obj(id_, mesh, material, pos, rot=(0, 0, 0), scale=None, colliders=None, shadows=True, layer=None,
             children=None, name=None, tag=None):
    comps = [{"type": "MeshFilter", "mesh": mesh},
             {"type": "MeshRenderer", "materials": [material], "castShadows": shadows}]
    if colliders:
        comps += colliders
    o = {"id": id_, "position": list(pos), "rotation": list(rot), "components": comps}
    if scale is not None:
        o["scale"] = scale
    if layer:
        o["layer"] = layer
    if tag:
        o["tag"] = tag
    if name:
        o["name"] = name
    if children:
        o["children"] = children
    return o


def box_collider(size, center=(0, 0, 0), trigger=False):
    c = {"type": "BoxCollider", "size": list(size), "center": list(center)}
    if trigger:
        c["isTrigger"] = True
    return c


def ground_collider(size):
    # Two triangles: rays against them are exact, unlike against one huge box.
    h = size / 2
    return {"type": "MeshCollider", "sharedMesh": {
        "name": "Ground", "positions": [-h, 0, -h, -h, 0, h, h, 0, h, h, 0, -h],
        "uvs": [0, 0, 0, 1, 1, 1, 1, 0], "indices": [0, 1, 2, 0, 2, 3]}}


def flat(id_, width, depth, material, pos, y=0.02, rot=0):
    mesh = {"shape": "plane", "width": width, "depth": depth, "columns": 2, "rows": 2}
    return mesh_obj(id_, mesh, material, (pos[0], y, pos[1]), (0, rot, 0), shadows=False)


GRASS = {"name": "Grass", "texture": {"procedural": "grass", "size": 256, "seed": 3}, "textureScale": [60, 60]}
ROAD = {"name": "Road", "texture": {"procedural": "gravel", "size": 128, "seed": 5}, "textureScale": [1, 12]}
SOIL = {"name": "Soil", "texture": {"procedural": "soil", "size": 256, "seed": 7}, "textureScale": [6, 6]}
WATER = {"name": "Water", "color": [0.25, 0.55, 0.8, 0.82], "blend": "transparent", "smoothness": 0.9}
MARKER = {"name": "Marker", "color": [0.3, 0.95, 0.4, 0.35], "blend": "transparent", "shading": "unlit"}
ARROW = {"name": "ArrowPaint", "color": [1.0, 0.78, 0.1, 1.0], "shading": "unlit"}
POST = {"name": "Post", "color": [0.95, 0.95, 0.9, 1.0]}

# Fields: centre (x, z), size (width along x, depth along z).
FIELDS = [((62, 62), (44, 40)), ((-64, 58), (40, 44)), ((58, -52), (46, 38))]
POND = (-52, -46)
YARD = (0, 0)


def world(water_fails=True):
    objs = []
    objs.append({"id": "Sun", "rotation": [52, -35, 0],
                 "components": [{"type": "Light", "type_": None}] if False else
                 [{"type": "Light", "color": [1.0, 0.96, 0.88], "intensity": 1.15, "shadows": "Soft",
                   "shadowStrength": 0.7}]})
    objs.append({"id": "Sky", "components": [{
        "type": "RenderSettings", "ambientSkyColor": [0.62, 0.72, 0.85], "ambientGroundColor": [0.42, 0.38, 0.3],
        "ambientIntensity": 1.0, "fog": True, "fogColor": [0.76, 0.85, 0.93], "fogMode": "Linear",
        "fogStartDistance": 90, "fogEndDistance": 330, "skyTopColor": [0.32, 0.55, 0.88],
        "skyHorizonColor": [0.78, 0.87, 0.95], "skyGroundColor": [0.5, 0.55, 0.45], "shadowDistance": 90}]})
    # Ground: one big grass plane on one big static box.
    objs.append(mesh_obj("Ground", {"shape": "plane", "width": 700, "depth": 700, "columns": 2, "rows": 2}, GRASS,
                         (0, 0, 0), shadows=False,
                         colliders=[ground_collider(700)]))
    # Roads: yard to the north field road, the east-west road, and spurs to each field.
    objs.append(flat("RoadNorth", 7, 120, ROAD, (0, 60), 0.03))
    objs.append(flat("RoadEastWest", 7, 200, ROAD, (0, 60), 0.031, 90))
    objs.append(flat("RoadSouth", 7, 60, ROAD, (0, -30), 0.03))
    objs.append(flat("RoadSouthEast", 7, 58, ROAD, (29, -52), 0.031, 90))
    objs.append(flat("YardGravel", 36, 30, ROAD, (0, 6), 0.025))
    # Fields with fences round them, a gate gap facing the road.
    for i, ((cx, cz), (w, d)) in enumerate(FIELDS):
        objs.append(flat("Field%d" % (i + 1), w, d, SOIL, (cx, cz), 0.035))
        objs += fence_ring("Field%dFence" % (i + 1), cx, cz, w + 4, d + 4, gate_side="west" if cx > 0 else "east")
    # Farmyard buildings.
    objs.append(mesh_obj("Barn", "Barn", "Planks", (-14, 0, 14), (0, 90, 0),
                         colliders=[box_collider((8.4, 5, 10.4), (0, 2.5, 0))], layer="Hurdles",
                         children=[mesh_obj("BarnRoof", "BarnRoof", "Roof", (0, 0, 0))]))
    objs.append(mesh_obj("Silo", "Silo", "Painted", (-20, 0, -2),
                         colliders=[{"type": "CapsuleCollider", "radius": 3.0, "height": 9, "center": [0, 4.5, 0]}],
                         layer="Hurdles"))
    objs.append(mesh_obj("Silo2", "Silo", "Painted", (-26, 0, 2),
                         colliders=[{"type": "CapsuleCollider", "radius": 3.0, "height": 9, "center": [0, 4.5, 0]}],
                         layer="Hurdles"))
    objs.append(mesh_obj("Shed", {"shape": "box", "size": [10, 4, 6], "color": [0.62, 0.6, 0.55]}, "Painted",
                         (14, 2, 16), colliders=[box_collider((10, 4, 6))], layer="Hurdles",
                         children=[mesh_obj("ShedRoof", {"shape": "box", "size": [11, 0.4, 7], "color": [0.35, 0.38, 0.42]},
                                            "Painted", (0, 2.2, 0))]))
    rnd = random.Random(11)
    for i in range(8):
        x, z = 10 + (i % 4) * 2.2, 4 + (i // 4) * 2.6
        objs.append(mesh_obj("Bale%d" % i, "HayBale", "Matte", (x, 0.75, z), (0, rnd.uniform(-8, 8), 0),
                             colliders=[{"type": "CapsuleCollider", "radius": 0.75, "height": 1.4, "direction": 0}]))
    # Trees along the roads and in groups.
    trees = []
    for z in range(-50, 130, 18):
        trees.append((-9 + rnd.uniform(-1, 1), z + rnd.uniform(-3, 3)))
    for x in list(range(-100, -10, 20)) + list(range(14, 110, 20)):
        trees.append((x + rnd.uniform(-3, 3), 68 + rnd.uniform(0, 3)))
    for _ in range(60):
        a = rnd.uniform(0, 2 * math.pi)
        r = rnd.uniform(120, 230)
        trees.append((math.cos(a) * r, math.sin(a) * r))
    for i, (x, z) in enumerate(trees):
        pine = i % 3 == 0
        # Far trees are beyond the shadows' reach; drawing them into the shadow map is waste.
        near = math.hypot(x, z) < 110
        objs.append(mesh_obj("Tree%d" % i, "Pine" if pine else "Tree", "Matte", (x, 0, z), (0, rnd.uniform(0, 360), 0),
                             scale=round(rnd.uniform(0.85, 1.3), 2), layer="Hurdles", shadows=near,
                             colliders=[{"type": "CapsuleCollider", "radius": 0.45, "height": 4, "center": [0, 2, 0]}]))
    # The pond: water to look at and a trigger that ends the level for a vehicle that drives in.
    objs.append({"id": "Pond", "position": [POND[0], 0, POND[1]], "components": [
        {"type": "MeshFilter", "mesh": {"shape": "cylinder", "radius": 13, "height": 0.1, "segments": 40}},
        {"type": "MeshRenderer", "materials": [WATER], "castShadows": False},
        box_collider((22, 3, 22), (0, 1, 0), trigger=True)] +
        ([{"type": "TriggerDetector", "Enter": [call("GameController", "WaterTriggerEnter", "GameManager")]}]
         if water_fails else [])})
    for i in range(14):
        a = i / 14 * 2 * math.pi
        objs.append(mesh_obj("PondReed%d" % i, {"shape": "cone", "radius": 0.5, "height": 1.6, "color": [0.35, 0.55, 0.2]},
                             "Matte", (POND[0] + math.cos(a) * 13.8, 0.8, POND[1] + math.sin(a) * 13.8), shadows=False))
    return objs


def fence_ring(prefix, cx, cz, w, d, gate_side):
    out = []
    n = 0
    def seg(x, z, rot):
        nonlocal n
        out.append(mesh_obj("%s%d" % (prefix, n), "Fence", "Matte", (x, 0, z), (0, rot, 0), shadows=False,
                            colliders=[box_collider((3, 1.2, 0.2), (0, 0.6, 0))], layer="Hurdles"))
        n += 1
    for k in range(int(w // 3)):
        x = cx - w / 2 + 1.5 + k * 3
        seg(x, cz - d / 2, 0)
        seg(x, cz + d / 2, 0)
    for k in range(int(d // 3)):
        z = cz - d / 2 + 1.5 + k * 3
        if not (gate_side == "west" and abs(z - cz) < 6):
            seg(cx - w / 2, z, 90)
        if not (gate_side == "east" and abs(z - cz) < 6):
            seg(cx + w / 2, z, 90)
    return out


# ------------------------------------------------------------------ levels

# (time in seconds, start (x, z, yaw), checkpoints [(x, z, yaw)], description, tolerated load losses)
def gate(i):
    (cx, cz), (w, d) = FIELDS[i]
    return (cx - w / 2 - 6, cz, 90) if cx > 0 else (cx + w / 2 + 6, cz, -90)


def field_centre(i):
    (cx, cz), _ = FIELDS[i]
    return (cx, cz, 0)


YARD_START = (3, -6, 0)
LEVELS = [
    (180, YARD_START, [gate(0)], "The north-east field is harvested. Drive your tractor to its gate to get it ready for ploughing.", 0),
    (200, YARD_START, [(-16, 4, 0)], "A full trailer of wheat waits by the barn. Drive over and take charge of it.", 2),
    (200, YARD_START, [(12, 10, 0)], "Bales are stacked in the yard. Drive to them and load up.", 2),
    (210, (0, 40, 180), [(-20, 2, 0)], "Bring the tractor back down the road to the silos.", 3),
    (220, YARD_START, [gate(1)], "Head west along the road to the second field.", 2),
    (220, YARD_START, [gate(2)], "The south-east field has been ploughed. Drive to it, ready for seeding.", 0),
    (230, (0, 60, 90), [(-20, 2, 0)], "Follow the long road home to the silos.", 3),
    (230, YARD_START, [gate(0), (0, 100, 0)], "Visit the north-east field, then drive to the end of the north road.", 1),
    (240, YARD_START, [gate(1), gate(0)], "Check on both northern fields, west first.", 2),
    (240, YARD_START, [gate(2)], "The seeds are in at the south-east field. Drive over for spraying.", 0),
    (250, YARD_START, [gate(1)], "The crop in the west field is ripe. Drive to it for the harvest.", 0),
    (250, (0, 60, 270), [(12, 10, 0), (-20, 2, 0)], "Stop at the bales, then at the silos.", 1),
    (260, YARD_START, [gate(2), gate(0)], "Drive to the south-east field, then all the way north-east.", 3),
    (260, YARD_START, [(0, 110, 0), (-20, 2, 0)], "Drive to the far end of the north road and back to the silos.", 4),
    (270, YARD_START, [gate(0)], "Another harvested field to plough: the north-east one.", 0),
    (270, YARD_START, [gate(1), (-20, 2, 0)], "Collect from the west field and return to the silos.", 2),
    (280, YARD_START, [gate(2), (12, 10, 0)], "South-east field first, then back to the bales.", 3),
    (280, YARD_START, [gate(1)], "The west field is seeded. Drive there to spray it.", 0),
    (290, YARD_START, [gate(0), gate(1), (-20, 2, 0)], "A grand tour: north-east field, west field, then home.", 4),
    (300, YARD_START, [gate(2)], "The last crop is ripe in the south-east field. Bring it in!", 0),
]


def level_objects_and_table():
    markers = []
    table = []
    for n, (time, start, cps, desc, count) in enumerate(LEVELS, start=1):
        sid = "L%dStart" % n
        markers.append({"id": sid, "position": [start[0], 0.6, start[1]], "rotation": [0, start[2], 0]})
        points = []
        for k, cp in enumerate(cps, start=1):
            cid = "L%dCP%d" % (n, k)
            markers.append({"id": cid, "position": [cp[0], 0, cp[1]], "rotation": [0, cp[2], 0]})
            points.append({"Point": cid, "isfinishPointActive": True, "isPick": False, "VehicleID": 0})
        table.append({"levelTime": time, "levelVelnar": None, "startPostion": sid, "CheckPoints": points,
                      "LevelDiscription": desc, "Player": 0, "CountRequire": count})
    return {"id": "LevelPoints", "children": markers}, table


# ------------------------------------------------------------------ interface

def hud():
    top = [
        # Cash, top left.
        node("CashBox", [rect((0, 1), (0, 1), (30, -30), (300, 84), (0, 1)), image(PANEL, ROUND)], [
            node("CashCoin", [rect((0, 0.5), (0, 0.5), (44, 0), (56, 56)), image([1, 0.8, 0.15, 1], CIRCLE, False)],
                 [node("CashCoinMark", [stretch(), text("$", 34, "#7a4b00", bold=True)])]),
            node("CashText", [rect((0, 0), (1, 1), (40, 0), (-90, 0)), text("0", 40, CREAM, "MiddleLeft", True),
                              shadow()]),
        ]),
        # Countdown, top centre.
        node("TimerBox", [rect((0.5, 1), (0.5, 1), (0, -28), (260, 84), (0.5, 1)), image(PANEL, ROUND)], [
            node("TimerText", [stretch(), text("00 : 00", 48, CREAM, bold=True), shadow()]),
        ]),
        # Progress bar with the task under the timer: child 0 is the fill, its text the task.
        node("ProgressBar", [rect((0.5, 1), (0.5, 1), (0, -124), (720, 30), (0.5, 1)),
                             image([0.1, 0.08, 0.06, 0.7], ROUND)], [
            node("ProgressFill", [stretch(3), {"type": "Image", "color": GREEN, "imageType": "Filled",
                                              "fillMethod": "Horizontal", "fillAmount": 0, "raycastTarget": False}]),
            node("ProgressText", [rect((0.5, 0), (0.5, 0), (0, -8), (1100, 80), (0.5, 1)),
                                  text("", 28, CREAM, "UpperCenter"), shadow()]),
        ]),
        # Pause, camera and layout buttons, top right.
        button("PauseButton", "II", [call("GameController", "OnClickPause", "GameManager")], (1, 1), (-80, -72),
               (100, 100), ORANGE, 44),
        button("CameraButton", "CAM", [call("GameController", "OnClickCamera", "GameManager")], (1, 1), (-200, -72),
               (120, 100), BLUE, 30),
        button("LayoutButton", "PAD", [call("GameController", "SwitchControl", "GameManager")], (1, 1), (-340, -72),
               (120, 100), BLUE, 30),
    ]
    side = [
        button("DetachButton", "DETACH", [call("GameController", "AttachmentMachine", "GameManager")], (1, 0.5),
               (-110, 180), (180, 90), ORANGE, 30, active=False),
        button("TaskButton", "WORK", [call("GameController", "StartStopMachine", "GameManager")], (1, 0.5),
               (-110, 80), (180, 90), GREEN, 30, active=False),
        button("HornButton", "HORN", [call("GameController", "OnClickHorn", "GameManager")], (1, 0.5), (-110, -20), (180, 90),
               BLUE, 30),
        button("FuelButton", "FUEL", [call("GameController", "OnClickFuel", "GameManager")], (1, 0.5), (-110, -120),
               (180, 90), [0.55, 0.4, 0.25, 1], 30),
    ]
    wheel_layout = node("ControlsWheel", [stretch()], [
        node("SteeringWheel", [rect((0, 0), (0, 0), (230, 230), (330, 330)),
                               image([1, 1, 1, 1], "SteeringWheel"),
                               {"type": "EventTrigger"},
                               # 135 degrees to full lock: a wheel turned right always reads as right.
                               {"type": "InputSteer", "steeringWheelMaximumsteerAngle": 135}]),
        button("Brake", "BRAKE", [], (1, 0), (-380, 150), (170, 190), RED, 30, kind="CustomButton",
               fields={"_name": "Vertical", "_axisValue": -1, "_sensitivity": 4}),
        button("Accelerator", "GO", [], (1, 0), (-170, 170), (170, 250), GREEN, 40, kind="CustomButton",
               fields={"_name": "Vertical", "_axisValue": 1, "_sensitivity": 2}),
    ])
    arrow_layout = node("ControlsArrows", [stretch()], [
        button("ArrowLeft", "<", [], (0, 0), (130, 150), (170, 170), BLUE, 60, kind="CustomButton",
               fields={"_name": "Horizontal", "_axisValue": -1, "_sensitivity": 3}),
        button("ArrowRight", ">", [], (0, 0), (330, 150), (170, 170), BLUE, 60, kind="CustomButton",
               fields={"_name": "Horizontal", "_axisValue": 1, "_sensitivity": 3}),
        button("ArrowDown", "v", [], (1, 0), (-330, 150), (170, 170), RED, 60, kind="CustomButton",
               fields={"_name": "Vertical", "_axisValue": -1, "_sensitivity": 4}),
        button("ArrowUp", "^", [], (1, 0), (-130, 150), (170, 170), GREEN, 60, kind="CustomButton",
               fields={"_name": "Vertical", "_axisValue": 1, "_sensitivity": 2}),
    ], active=False)
    hint = node("Hint", [rect((0.5, 0), (0.5, 0), (0, 24), (1200, 40), (0.5, 0)),
                         text("Arrows / WASD drive    Space handbrake    C camera    H horn    F fuel    Esc pause", 24,
                              [1, 1, 1, 0.8]), shadow()])
    return node("GamePlayPanel", [stretch()], top + side + [wheel_layout, arrow_layout, hint], active=False)


def panel_frame(id_, title, body, size=(900, 560), active=False, extra=None):
    children = [
        node(id_ + "Title", [rect((0.5, 1), (0.5, 1), (0, -30), (size[0] - 60, 80), (0.5, 1)),
                             text(title, 56, CREAM, bold=True), shadow()]),
    ] + body
    frame = node(id_ + "Frame", [rect((0.5, 0.5), (0.5, 0.5), (0, 0), size), image([0.16, 0.12, 0.09, 0.95], ROUND)],
                 children)
    return node(id_, [stretch()] + (extra or []), [frame], active=active)


def panels():
    gm = "GameController"
    bg = node("BackGroundPanel", [stretch(), image([0, 0, 0, 0.55])], active=False)
    # The briefing: child 1 carries the task text.
    desc = node("LevelDescriptionPanel", [stretch()], [
        node("DescFrame", [rect((0.5, 0.5), (0.5, 0.5), (0, 0), (1000, 560)), image([0.16, 0.12, 0.09, 0.95], ROUND)], [
            node("DescTitle", [rect((0.5, 1), (0.5, 1), (0, -30), (900, 80), (0.5, 1)),
                               text("YOUR TASK", 56, CREAM, bold=True), shadow()]),
        ]),
        node("DescText", [rect((0.5, 0.5), (0.5, 0.5), (0, 40), (860, 240)),
                          text("", 40, CREAM, "MiddleCenter"), shadow()]),
        button("DescOK", "START", [call(gm, "OnClickOK", "GameManager")], (0.5, 0.5), (0, -190), (320, 110), GREEN, 46),
    ], active=False)
    pause = panel_frame("PausePanel", "PAUSED", [
        button("ResumeButton", "RESUME", [call(gm, "OnClickResume", "GameManager")], (0.5, 0.5), (0, 70), (420, 100), GREEN, 40),
        button("RestartButton", "RESTART", [call(gm, "OnClickRestart", "GameManager")], (0.5, 0.5), (0, -50), (420, 100), ORANGE, 40),
        button("HomeButton", "HOME", [call(gm, "OnClickHome", "GameManager")], (0.5, 0.5), (0, -170), (420, 100), BLUE, 40),
    ], (800, 560))
    # The complete panel: child 0 carries the reward text.
    complete = node("LevelCompletePanel", [stretch(), {"type": "PanelSwitch"}], [
        node("RewardText", [rect((0.5, 0.5), (0.5, 0.5), (0, 40), (900, 90)), text("REWARD:   0", 60, [1, 0.85, 0.3, 1], bold=True),
                            shadow()]),
        node("CompleteFrame", [rect((0.5, 0.5), (0.5, 0.5), (0, 0), (1000, 600)), image([0.16, 0.12, 0.09, 0.95], ROUND)], [
            node("CompleteTitle", [rect((0.5, 1), (0.5, 1), (0, -30), (900, 90), (0.5, 1)),
                                   text("LEVEL COMPLETE!", 64, [0.55, 0.95, 0.45, 1], bold=True), shadow()]),
            button("Level2x", "WATCH AD: DOUBLE", [call(gm, "watchVideo", "GameManager")], (0.5, 0.5), (0, -60), (520, 90), ORANGE, 34),
            button("NextButton", "NEXT", [call(gm, "OnClickNext", "GameManager")], (0.5, 0.5), (150, -200), (260, 100), GREEN, 40),
            button("CompleteHome", "HOME", [call(gm, "OnClickHome", "GameManager")], (0.5, 0.5), (-150, -200), (260, 100), BLUE, 40),
        ]),
    ], active=False)
    # The reward text must sit above the frame: reorder so the frame draws first.
    complete["children"] = [complete["children"][0], complete["children"][1]]
    failed = panel_frame("LevelFailedPanel", "LEVEL FAILED", [
        node("FailedText", [rect((0.5, 0.5), (0.5, 0.5), (0, 60), (760, 120)),
                            text("Out of time! Give it another go.", 38, CREAM)]),
        button("FailedRestart", "TRY AGAIN", [call(gm, "OnClickRestart", "GameManager")], (0.5, 0.5), (0, -90), (420, 100), ORANGE, 40),
        button("FailedHome", "HOME", [call(gm, "OnClickHome", "GameManager")], (0.5, 0.5), (0, -210), (420, 100), BLUE, 40),
    ], (820, 600))
    loading = node("LoadingPanel", [stretch(), image([0.1, 0.16, 0.08, 1])], [
        node("LoadingText", [stretch(), text("Loading...", 64, CREAM, bold=True), shadow()])], active=False)
    video = panel_frame("WatchVideoPanel", "BONUS", [
        node("VideoText", [rect((0.5, 0.5), (0.5, 0.5), (0, 60), (760, 140)),
                           text("Watch a short video to double your reward.", 38, CREAM)]),
        button("VideoClose", "NO THANKS", [call("LevelCompletePanel", "Show", "PanelSwitch"),
                                          call("WatchVideoPanel", "Hide", "PanelSwitch")],
               (0.5, 0.5), (0, -150), (420, 100), BLUE, 36),
    ], (820, 560), extra=[{"type": "PanelSwitch"}])
    # The notice: child 0 is the dialog; its child 1 the message, child 2 the buttons (1 plain, 2 action).
    notice = node("NotificationPanel", [stretch(), {"type": "PanelSwitch"}], [
        node("NoticeDialog", [rect((0.5, 0.5), (0.5, 0.5), (0, 0), (900, 420)), image([0.16, 0.12, 0.09, 0.97], ROUND)], [
            node("NoticeTitle", [rect((0.5, 1), (0.5, 1), (0, -24), (800, 70), (0.5, 1)), text("NOTICE", 44, ORANGE, bold=True)]),
            node("NoticeText", [rect((0.5, 0.5), (0.5, 0.5), (0, 30), (820, 200)), text("", 38, CREAM)]),
            node("NoticeButtons", [rect((0.5, 0), (0.5, 0), (0, 80), (800, 100))], [
                node("NoticeSpacer", [rect((0.5, 0.5), (0.5, 0.5), (0, 0), (10, 10))]),
                button("NoticeOK", "OK", [call("NotificationPanel", "Hide", "PanelSwitch")], (0.5, 0.5), (0, 0), (260, 90), GREEN, 40),
                button("NoticeAction", "GO", [call("NotificationPanel", "Hide", "PanelSwitch")], (0.5, 0.5), (0, 0), (260, 90), ORANGE, 40,
                       active=False),
            ]),
        ]),
    ], active=False)
    return [bg, desc, pause, complete, failed, loading, video, notice]


def canvas():
    root = {"id": "Canvas", "layer": "UI", "components": [
        rect((0, 0), (1, 1), (0, 0), (0, 0)),
        {"type": "Canvas", "referenceResolution": [1920, 1080], "matchWidthOrHeight": 0.5, "sortOrder": 0}],
        "children": [hud()] + panels()}
    return root


# ------------------------------------------------------------------ the gameplay scene

def gameplay():
    level_markers, table = level_objects_and_table()
    gm_fields = {
        "type": "GameManager",
        "GamePlayPanel": "GamePlayPanel", "PausePanel": "PausePanel", "WatchVideoPanel": "WatchVideoPanel",
        "levelDescriptionPanel": "LevelDescriptionPanel", "levelCompletePanel": "LevelCompletePanel",
        "levelFailedPanel": "LevelFailedPanel", "loadingPanel": "LoadingPanel",
        "Notificationpanel": "NotificationPanel", "BackGroundPanel": "BackGroundPanel",
        "Controls": ["ControlsWheel", "ControlsArrows"],
        "DetachingButton": "DetachButton#Button", "taskButton": "TaskButton#Button",
        "TotalCash": "CashText#Text", "progressbar": "ProgressBar",
        "vehicleCamera": "CameraRig#vx_VehicleCamera",
        "TimerText": "TimerText#Text", "FinishPoint": {"template": "FinishPoint"},
        "vehciles": [{"template": "Tractor"}],
        "levelProperties": table, "ZeroTime": 0, "FailedReasonText": "FailedText#Text",
    }
    objs = [
        {"id": "GameController", "tag": "GameController",
         "components": [gm_fields, {"type": "KeyboardDrive"}, {"type": "MetrionScript"}]},
        {"template": "AudioController", "id": "Audio"},
        {"id": "Services", "components": [{"type": "ChronelHandler"}, {"type": "PromovaController"},
                                          {"type": "InputController"}]},
        {"id": "CameraRig", "components": [{"type": "vx_VehicleCamera", "pivot": "CameraPivot"}], "children": [
            {"id": "CameraPivot", "children": [
                {"id": "MainCamera", "tag": "MainCamera", "components": [
                    {"type": "Camera", "fieldOfView": 55, "nearClipPlane": 0.3, "farClipPlane": 420},
                    {"type": "AudioListener"}]}]}]},
        {"id": "WorldArrow", "components": [{"type": "DirectionalArrow", "animator": "WorldArrowModel#Animator"}],
         "children": [{"id": "WorldArrowModel", "components": [
             {"type": "Animator", "loops": [{"target": "WorldArrowModel", "kind": "Bob", "axis": [0, 0, 1],
                                            "amplitude": 0.6, "frequency": 1.1}]}], "children": [
             mesh_obj("WorldArrowHead", {"shape": "cone", "radius": 1.0, "height": 2.0}, ARROW, (0, 0, 0), (90, 0, 0),
                      shadows=False),
             mesh_obj("WorldArrowShaft", {"shape": "cylinder", "radius": 0.4, "height": 2.2}, ARROW, (0, 0, -2.0),
                      (90, 0, 0), shadows=False)]}]},
        level_markers,
    ] + world() + [canvas()]
    return {"objects": objs}


def finish_point_template():
    posts = []
    for i, (x, z) in enumerate([(-4, -4), (4, -4), (-4, 4), (4, 4)]):
        posts.append(mesh_obj("Post%d" % i, {"shape": "cylinder", "radius": 0.15, "height": 3.0}, POST, (x, 1.5, z),
                              shadows=False))
    return {"object": {"id": "FinishPoint", "name": "FinishPoint", "components": [
        box_collider((8, 4, 8), (0, 2, 0), trigger=True), {"type": "FinishPoint"}], "children": [
        mesh_obj("Zone", {"shape": "cylinder", "radius": 5.0, "height": 0.08, "segments": 48}, MARKER, (0, 0.06, 0),
                 shadows=False)] + posts}}


def audio_template():
    return {"object": {"id": "AudioController", "components": [
        {"type": "AudioController", "BackGroundMusic": "Music#AudioSource", "ButtonClick": "Click#AudioSource",
         "celebaration": "Celebrate#AudioSource"}], "children": [
        {"id": "Music", "components": [{"type": "AudioSource", "clip": "MusicLoop", "loop": True, "playOnAwake": True,
                                        "volume": 0.35, "outputGroup": "Music"}]},
        {"id": "Click", "components": [{"type": "AudioSource", "clip": "ButtonClick", "volume": 0.8}]},
        {"id": "Celebrate", "components": [{"type": "AudioSource", "clip": "Celebration", "volume": 0.9}]}]}}


def menu():
    ui = {"id": "Canvas", "layer": "UI", "components": [
        rect((0, 0), (1, 1), (0, 0), (0, 0)),
        {"type": "Canvas", "referenceResolution": [1920, 1080], "matchWidthOrHeight": 0.5}, {"type": "SceneLink"}],
        "children": [
            node("TitleBox", [rect((0.5, 1), (0.5, 1), (0, -90), (900, 220), (0.5, 1)), image(PANEL, ROUND)], [
                node("Title", [rect((0.5, 1), (0.5, 1), (0, -20), (860, 130), (0.5, 1)),
                               text("FURROW", 110, [1, 0.85, 0.3, 1], bold=True), shadow()]),
                node("Subtitle", [rect((0.5, 0), (0.5, 0), (0, 20), (860, 60), (0.5, 0)),
                                  text("Plough, sow and harvest across twenty levels", 34, CREAM)]),
            ]),
            button("PlayButton", "PLAY", [call("Canvas", "Load", "SceneLink", "GamePlay")], (0.5, 0), (0, 330),
                   (440, 130), GREEN, 56),
            button("QuitButton", "QUIT", [call("Canvas", "Quit", "SceneLink")], (0.5, 0), (0, 170), (440, 110), RED, 44),
        ]}
    objs = [
        {"template": "AudioController", "id": "Audio"},
        {"id": "Services", "components": [{"type": "ChronelHandler"}, {"type": "PromovaController"},
                                          {"type": "InputController"}]},
        {"id": "MenuCamera", "tag": "MainCamera", "position": [26, 14, -30], "rotation": [18, -38, 0],
         "components": [{"type": "Camera", "fieldOfView": 50, "farClipPlane": 420}, {"type": "AudioListener"}]},
        mesh_obj("ShowTractor", "Tractor", "Painted", (6, 0, -8), (0, 210, 0)),
    ] + world(water_fails=False) + [ui]
    return {"objects": objs}


def main():
    write("scenes/GamePlay.json", gameplay())
    write("scenes/Menu.json", menu())
    write("templates/FinishPoint.json", finish_point_template())
    write("templates/AudioController.json", audio_template())


if __name__ == "__main__":
    main()
