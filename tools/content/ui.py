"""Small builders for interface objects in scene files (reference resolution 1920 x 1080)."""

FONT_DARK = "#2b2118"
PANEL = [0.12, 0.1, 0.08, 0.86]
WOOD = "#8a5a2b"
CREAM = "#fff4dc"
GREEN = "#4caf50"
ORANGE = "#f39c12"
RED = "#d9483b"
BLUE = "#3b82c4"


def rect(anchor_min=(0.5, 0.5), anchor_max=None, pos=(0, 0), size=(100, 100), pivot=(0.5, 0.5)):
    if anchor_max is None:
        anchor_max = anchor_min
    return {"type": "RectTransform", "anchorMin": list(anchor_min), "anchorMax": list(anchor_max),
            "anchoredPosition": list(pos), "sizeDelta": list(size), "pivot": list(pivot)}


def stretch(margin=0):
    return rect((0, 0), (1, 1), (0, 0), (-2 * margin, -2 * margin))


def node(id_, comps, children=None, active=True, name=None):
    o = {"id": id_, "components": comps}
    if name:
        o["name"] = name
    if children:
        o["children"] = children
    if not active:
        o["active"] = False
    return o


def image(color, sprite=None, raycast=True, **extra):
    c = {"type": "Image", "color": color, "raycastTarget": raycast}
    if sprite:
        c["sprite"] = sprite
        if sprite == ROUND:
            c["imageType"] = "Sliced"
    c.update(extra)
    return c


def text(value, size=36, color=CREAM, align="MiddleCenter", bold=False, **extra):
    c = {"type": "Text", "text": value, "fontSize": size, "color": color, "alignment": align,
         "raycastTarget": False}
    if bold:
        c["fontStyle"] = "Bold"
    c.update(extra)
    return c


def shadow():
    return {"type": "Shadow", "effectColor": [0, 0, 0, 0.55], "effectDistance": [2, -2]}


ROUND = "RoundedPanel"
CIRCLE = "Dot"


def button(id_, label, calls, anchor, pos, size, color=GREEN, font=38, extra_comps=None, active=True, kind="Button",
           fields=None):
    b = {"type": kind, "onClick": calls}
    if fields:
        b.update(fields)
    comps = [rect(anchor, anchor, pos, size), image(color, ROUND), b]
    if extra_comps:
        comps += extra_comps
    label_node = node(id_ + "_label", [stretch(), text(label, font, CREAM, bold=True), shadow()])
    return node(id_, comps, [label_node], active=active)


def call(target, method, component=None, arg=None):
    c = {"target": target, "method": method}
    if component:
        c["component"] = component
    if arg is not None:
        c["arg"] = arg
    return c
