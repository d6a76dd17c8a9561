"""Draws the guide's pictures from what the plugin left in its pictures.

Reads the NAME.json files that the guide's example test writes
(tests/unit/authorsGuideTest.cpp, with HALVOX_GUIDE_PICTURES set): for each
step of an example, the pixels and palette of the picture it names, as the
plugin left them. Writes OUT/NAME.png for each, and OUT/walk.gif, the
README's moving picture, from the quick start. Every pixel of a frame is the
plugin's; this script only lays the states side by side, scales them up,
captions them and draws the arrows of the steps. Encoded by Pillow (Debian's
python3-pil), with nothing in the files but the pixels, so the same
recordings give the same bytes.

Index 0, the transparent colour, shows as grey and white squares. So do the
pixels of a colour the sample sheet does not use: what the stand-in host
gives a new image, where no artwork was drawn (what a real engine gives a new
image is the engine's, and the guide says so).
Usage: drawGuidePictures.py RECORDINGS_DIR OUT_DIR
"""
import json
import os
import re
import sys

from PIL import Image, ImageDraw, ImageFont

FONT = ImageFont.load_default()
INK = (27, 27, 27)
GRID = (74, 111, 165)
ARROW = (200, 40, 40)
PAPER = (255, 255, 255)
CHECK = ((214, 214, 214), (246, 246, 246))
MAX_WIDTH = 860
GAP = 14

# Per picture: how much to scale the pixels, the titles of its rows (one row
# a picture number), and whether its first tile is the sheet as a grid.
LAYOUT = {
    "quick-start": {"scale": 3, "grid": False},
    "sprite-sheet": {"scale": 3, "grid": True},
    "one-frame": {"scale": 3, "grid": False},
    "mirroring-a-picture": {"scale": 3, "grid": False},
    "walking-left": {"scale": 3, "grid": False, "titles": {
        12: "as drawn", 13: "with hvx_flip_sprite_sheet", 14: "hvx_flip_picture, then the sheet made"},
        # Each row from the step that shows its walk's first frame on.
        "from": {12: "hvx_create_sprite_sheet", 13: "hvx_flip_sprite_sheet", 14: "hvx_create_sprite_sheet"}},
}


class Recording:
    def __init__(self, path):
        with open(path, encoding="utf-8") as source:
            data = json.load(source)
        self.name = data["picture"]
        self.colours = data["sampleColours"]
        self.frame = data["frame"]
        self.steps = data["steps"]

    def image(self, step, scale):
        """The picture's image after a step, in its own palette, scaled up."""
        width, height = step["width"], step["height"]
        pixels = bytes.fromhex(step["pixels"])
        palette = bytes.fromhex(step["palette"])
        out = Image.new("RGB", (max(width, 1) * scale, max(height, 1) * scale), PAPER)
        draw = ImageDraw.Draw(out)
        for y in range(height):
            for x in range(width):
                index = pixels[y * width + x]
                box = (x * scale, y * scale, x * scale + scale - 1, y * scale + scale - 1)
                if index == 0 or index >= self.colours:
                    colour = CHECK[((x // 2) + (y // 2)) % 2]
                else:
                    colour = tuple(palette[4 * index:4 * index + 3])
                draw.rectangle(box, fill=colour)
        return out


def textSize(text):
    left, top, right, bottom = FONT.getbbox(text)
    return right - left, bottom - top + 2


def captioned(picture, lines):
    """A tile: the picture, its caption lines under it."""
    width = max([picture.width] + [textSize(line)[0] for line in lines])
    lineHeight = textSize("Ag")[1] + 2
    tile = Image.new("RGB", (width, picture.height + 4 + lineHeight * len(lines)), PAPER)
    tile.paste(picture, (0, 0))
    draw = ImageDraw.Draw(tile)
    for k, line in enumerate(lines):
        draw.text((0, picture.height + 4 + k * lineHeight), line, fill=INK, font=FONT)
    return tile


def commandLines(action):
    """A command as two caption lines: its name, then its numbers."""
    name, _, numbers = action.partition(" ")
    return [name, numbers] if numbers else [name]


def withGrid(picture, frame, scale):
    """The sheet with its frames' borders."""
    out = picture.copy()
    draw = ImageDraw.Draw(out)
    size = frame * scale
    for column in range(picture.width // size):
        for row in range(picture.height // size):
            draw.rectangle((column * size, row * size, column * size + size - 1, row * size + size - 1),
                           outline=GRID, width=2)
    return out


def labelled(sheet, frame, scale):
    """The grid with each column's number above it and each row's left of it."""
    size = frame * scale
    left, top = textSize("row 0")[0] + 6, textSize("Ag")[1] + 4
    out = Image.new("RGB", (sheet.width + left, sheet.height + top), PAPER)
    out.paste(sheet, (left, top))
    draw = ImageDraw.Draw(out)
    for column in range(sheet.width // size):
        draw.text((left + column * size + 4, 0), "column %d" % column, fill=GRID, font=FONT)
    for row in range(sheet.height // size):
        draw.text((0, top + row * size + size // 2 - 6), "row %d" % row, fill=GRID, font=FONT)
    return out


def flow(tiles, rowTitle=None):
    """Tiles left to right, on as many lines as MAX_WIDTH takes."""
    lines, line, width = [], [], 0
    for tile in tiles:
        if line and width + GAP + tile.width > MAX_WIDTH:
            lines.append(line)
            line, width = [], 0
        width += (GAP if line else 0) + tile.width
        line.append(tile)
    if line:
        lines.append(line)
    titleHeight = textSize("Ag")[1] + 6 if rowTitle else 0
    total = titleHeight + sum(max(t.height for t in l) for l in lines) + GAP * (len(lines) - 1)
    out = Image.new("RGB", (max(sum(t.width for t in l) + GAP * (len(l) - 1) for l in lines), total), PAPER)
    draw = ImageDraw.Draw(out)
    if rowTitle:
        draw.text((0, 0), rowTitle, fill=GRID, font=FONT)
    y = titleHeight
    for l in lines:
        x = 0
        for tile in l:
            out.paste(tile, (x, y))
            x += tile.width + GAP
        y += max(t.height for t in l) + GAP
    return out


def stack(parts):
    width = max(part.width for part in parts)
    out = Image.new("RGB", (width + 2 * GAP, sum(p.height for p in parts) + GAP * (len(parts) + 1)), PAPER)
    y = GAP
    for part in parts:
        out.paste(part, (GAP, y))
        y += part.height + GAP
    return out


def stepsPicture(recording, layout):
    """One row per picture number: the picture as first shown, then the
    picture after each command that changed what it shows."""
    scale = layout["scale"]
    rows = {}
    last = {}
    for step in recording.steps:
        number = step["picture"]
        state = (step["width"], step["height"], step["pixels"])
        start = layout.get("from", {}).get(number)
        if start is not None:
            if number not in rows and step["action"].split(" ")[0] != start:
                continue
            rows.setdefault(number, [])
        if number not in rows:
            first = recording.image(step, scale)
            if layout["grid"]:
                tile = captioned(labelled(withGrid(first, recording.frame, scale), recording.frame, scale),
                                 ["the sheet: %d x %d pixels" % (step["width"], step["height"])])
            else:
                tile = captioned(first, ["as shown: %d x %d" % (step["width"], step["height"])])
            rows[number] = [tile]
        elif number not in last or state != last[number]:
            rows[number].append(captioned(recording.image(step, scale), commandLines(step["action"])))
        last[number] = state
    titles = layout.get("titles", {})
    return stack([flow(tiles, titles.get(number)) for number, tiles in rows.items()])


FRAME_OUTCOME = re.compile(r"picture (-?\d+) shows frame (-?\d+), (-?\d+)")


def stepsArrows(recording):
    """The steps of each command, frame to frame, as the test checked them."""
    paths = {}
    where = None
    for step in recording.steps:
        frames = [FRAME_OUTCOME.match(o) for o in step["outcomes"]]
        frames = [(int(m.group(2)), int(m.group(3))) for m in frames if m]
        if not frames:
            continue
        name = step["action"].split(" ")[0]
        if where is not None and name not in ("hvx_create_sprite_sheet", "hvx_jump_to_frame"):
            paths.setdefault(name, []).append((where, frames[0]))
        where = frames[0]
    return paths


def arrow(draw, start, end, colour):
    draw.line([start, end], fill=colour, width=3)
    dx, dy = end[0] - start[0], end[1] - start[1]
    length = max((dx * dx + dy * dy) ** 0.5, 1)
    ux, uy = dx / length, dy / length
    tip = end
    left = (end[0] - 11 * ux + 6 * uy, end[1] - 11 * uy - 6 * ux)
    right = (end[0] - 11 * ux - 6 * uy, end[1] - 11 * uy + 6 * ux)
    draw.polygon([tip, left, right], fill=colour)


def pathsPicture(recording):
    """The sheet once for each stepping command, its steps drawn on it."""
    scale = 2
    first = recording.steps[0]
    sheet = withGrid(recording.image(first, scale), recording.frame, scale)
    size = recording.frame * scale
    columns, rows = first["width"] // recording.frame, first["height"] // recording.frame
    tiles = []
    for name, moves in stepsArrows(recording).items():
        margin = 26
        panel = Image.new("RGB", (sheet.width + 2 * margin, sheet.height + 2 * margin), PAPER)
        panel.paste(sheet, (margin, margin))
        draw = ImageDraw.Draw(panel)

        def centre(frame, dy=0):
            return (margin + frame[0] * size + size // 2, margin + frame[1] * size + size // 2 + dy)

        top, bottom = margin - 12, margin + rows * size + 12
        for start, end in moves:
            if start[1] == end[1] and abs(start[0] - end[0]) == 1:
                arrow(draw, centre(start, 8), centre(end, 8), ARROW)
                continue
            if end[1] == start[1] + 1 and end[0] < start[0]:
                # On into the next row, as a line of text does.
                arrow(draw, centre(start, 8), centre(end, -8), ARROW)
                continue
            # Any other step goes round the sheet: out to its top edge (for
            # a frame of the first row) or its bottom edge, along it, and
            # into the frame it lands on; from one row to another, first out
            # to the side it is nearer.
            edge = top if end[1] == 0 else bottom
            points = [centre(start, 8)]
            if start[1] != end[1]:
                side = margin + columns * size + 12 if start[0] >= columns // 2 else margin - 12
                points.append((side, centre(start, 8)[1]))
                points.append((side, edge))
            else:
                points.append((centre(start)[0], edge))
            points.append((centre(end)[0], edge))
            draw.line(points, fill=ARROW, width=3)
            arrow(draw, points[-1], centre(end, -10 if edge == top else 10), ARROW)
        tiles.append(captioned(panel, [name]))
    return stack([flow(tiles)])


def walkAnimation(recording, out):
    """The quick start's frames, one after another, as the README's GIF."""
    scale = 4
    frames = []
    for step in recording.steps:
        if step["action"].split(" ")[0] in ("hvx_create_sprite_sheet", "hvx_next_frame", "hvx_flip_sprite_sheet"):
            frames.append(recording.image(step, scale))
    # One fixed palette for every frame: the same bytes every time.
    palette = Image.new("P", (1, 1))
    colours = [c for k in range(recording.colours) for c in bytes.fromhex(recording.steps[-1]["palette"])[4 * k:4 * k + 3]]
    colours += [c for check in CHECK for c in check] + list(PAPER)
    palette.putpalette(colours + [0] * (768 - len(colours)))
    converted = [frame.quantize(palette=palette, dither=Image.Dither.NONE) for frame in frames]
    converted[0].save(out, format="GIF", save_all=True, append_images=converted[1:], duration=220, loop=0,
                      optimize=False, disposal=1)


def main():
    recordings, outDir = sys.argv[1:3]
    os.makedirs(outDir, exist_ok=True)
    names = sorted(n[:-5] for n in os.listdir(recordings) if n.endswith(".json"))
    wanted = set(LAYOUT) | {"steps"}
    if set(names) != wanted:
        sys.exit("drawGuidePictures: recordings for %s, expected %s" % (sorted(names), sorted(wanted)))
    for name in names:
        recording = Recording(os.path.join(recordings, name + ".json"))
        picture = pathsPicture(recording) if name == "steps" else stepsPicture(recording, LAYOUT[name])
        picture.save(os.path.join(outDir, name + ".png"), format="PNG", optimize=True)
        if name == "quick-start":
            walkAnimation(recording, os.path.join(outDir, "walk.gif"))


main()
