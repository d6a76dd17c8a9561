"""Draws the guide's pictures from what the plugin left in its pictures.

Reads the NAME.json files that the guide's example test writes
(tests/unit/authorsGuideTest.cpp, with HALVOX_GUIDE_PICTURES set): for each
step of an example, the pixels and palette of the picture it names, as the
plugin left them. Writes OUT/NAME.png for each, and OUT/walk.gif, the
README's moving picture (shown at the top of the guide too), from the quick
start. Every pixel of a frame is the plugin's; this script only lays the
states side by side, scales them up, names them and draws the arrows of the
steps. Encoded by Pillow (Debian's python3-pil), with nothing in the files
but the pixels and one text, "halvox-text-px=N": the size of the pictures'
text in their own pixels, which the guide page gives the browser check. The
same recordings give the same bytes.

The pictures are laid out to be read on a phone: at most WIDTH pixels wide,
so that a page 420 CSS pixels wide shows them at 80 % of their size or more,
and their text TEXT_PX high (DejaVu Sans, which the tools install for the
browser too), so that it is shown no smaller than the page's small text.
Frames are named under them ("1, 0": column, then row), outside the
artwork, where a mirrored frame's name still reads; the artwork's own arrow
shows which way a frame faces.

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

from PIL import Image, ImageDraw, ImageFont, PngImagePlugin

TEXT_PX = 19
FONT = ImageFont.truetype("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", TEXT_PX)
INK = (27, 27, 27)
GRID = (74, 111, 165)
ARROW = (200, 40, 40)
PAPER = (255, 255, 255)
CHECK = ((214, 214, 214), (246, 246, 246))
WIDTH = 480
GAP = 16
MARGIN = 8
TEXT_MARK = "halvox-text-px=%d" % TEXT_PX

# Per picture: how much to scale the pixels, whether its first tile is the
# sheet as a grid, the titles of its rows (one row a picture number), from
# which step on each row is drawn, and whether it shows the picture at each
# wait of the example (what the player sees) rather than at each change.
LAYOUT = {
    "quick-start": {"scale": 3, "grid": True, "gridScale": 2, "atWaits": True},
    "sprite-sheet": {"scale": 3, "grid": True, "gridScale": 2},
    "one-frame": {"scale": 3, "grid": False},
    "mirroring-a-picture": {"scale": 3, "grid": False},
    "walking-left": {"scale": 3, "grid": False, "titles": {
        12: "as drawn", 13: "hvx_set_sprite_sheet_flipped", 14: "hvx_flip_picture first"},
        # Each row from the step that shows its walk's first frame on.
        "from": {12: "hvx_create_sprite_sheet", 13: "hvx_set_sprite_sheet_flipped", 14: "hvx_create_sprite_sheet"}},
}

FRAME_OUTCOME = re.compile(r"picture (-?\d+) shows frame (-?\d+), (-?\d+)")
PICTURE_OUTCOME = re.compile(r"picture -?\d+ is (.*)")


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


def textWidth(text):
    return int(FONT.getlength(text) + 0.999)


LINE = TEXT_PX + 5  # one line of text with its spacing


def captioned(picture, lines, colour=INK):
    """A tile: the picture, its caption lines under it."""
    width = max([picture.width] + [textWidth(line) for line in lines])
    tile = Image.new("RGB", (width, picture.height + 4 + LINE * len(lines)), PAPER)
    tile.paste(picture, (0, 0))
    draw = ImageDraw.Draw(tile)
    for k, line in enumerate(lines):
        draw.text((0, picture.height + 4 + k * LINE), line, fill=colour, font=FONT)
    return tile


def frameName(step):
    """The frame a step shows, as the example names it: "1, 0"."""
    for outcome in step["outcomes"]:
        match = FRAME_OUTCOME.match(outcome)
        if match:
            return "%s, %s" % (match.group(2), match.group(3))
    return None


def stepCaption(step):
    """What a step shows: the frame's name, or else what the example says the
    picture is ("upside down", "32 x 32")."""
    name = frameName(step)
    lines = [name] if name else []
    for outcome in step["outcomes"]:
        match = PICTURE_OUTCOME.match(outcome)
        if match and (not name or re.fullmatch(r"\d+ x \d+", match.group(1))):
            lines.append(match.group(1))
    return lines or [step["action"].split(" ")[0]]


class Grid:
    """A sheet cut into its frames, each with its name under it and a gap
    between them: the frames named outside the artwork."""

    def __init__(self, recording, step, scale):
        self.size = recording.frame * scale
        self.columns = max(step["width"] // recording.frame, 1)
        self.rows = max(step["height"] // recording.frame, 1)
        self.pitchX = self.size + GAP // 2
        self.pitchY = self.size + 4 + LINE + GAP // 2
        whole = recording.image(step, scale)
        self.picture = Image.new("RGB", (self.columns * self.pitchX - GAP // 2,
                                         self.rows * self.pitchY - GAP // 2), PAPER)
        draw = ImageDraw.Draw(self.picture)
        for row in range(self.rows):
            for column in range(self.columns):
                cell = whole.crop((column * self.size, row * self.size,
                                   (column + 1) * self.size, (row + 1) * self.size))
                x, y = column * self.pitchX, row * self.pitchY
                self.picture.paste(cell, (x, y))
                draw.rectangle((x, y, x + self.size - 1, y + self.size - 1), outline=GRID, width=1)
                name = "%d, %d" % (column, row)
                draw.text((x + (self.size - textWidth(name)) // 2, y + self.size + 4), name, fill=GRID, font=FONT)

    def centre(self, frame, dy=0):
        return (frame[0] * self.pitchX + self.size // 2, frame[1] * self.pitchY + self.size // 2 + dy)


def flow(tiles, rowTitle=None):
    """Tiles left to right, on as many lines as WIDTH takes."""
    room = WIDTH - 2 * MARGIN
    lines, line, width = [], [], 0
    for tile in tiles:
        if line and width + GAP + tile.width > room:
            lines.append(line)
            line, width = [], 0
        width += (GAP if line else 0) + tile.width
        line.append(tile)
    if line:
        lines.append(line)
    titleHeight = LINE + 4 if rowTitle else 0
    total = titleHeight + sum(max(t.height for t in l) for l in lines) + GAP * (len(lines) - 1)
    widest = max(sum(t.width for t in l) + GAP * (len(l) - 1) for l in lines)
    out = Image.new("RGB", (max(widest, textWidth(rowTitle) if rowTitle else 0), total), PAPER)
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
    out = Image.new("RGB", (width + 2 * MARGIN, sum(p.height for p in parts) + GAP * (len(parts) - 1) + 2 * MARGIN),
                    PAPER)
    y = MARGIN
    for part in parts:
        out.paste(part, (MARGIN, y))
        y += part.height + GAP
    return out


def firstTile(recording, step, layout):
    if layout["grid"]:
        grid = Grid(recording, step, layout.get("gridScale", layout["scale"]))
        return captioned(grid.picture, ["the sheet, %d x %d" % (step["width"], step["height"])])
    return captioned(recording.image(step, layout["scale"]), ["as shown", "%d x %d" % (step["width"], step["height"])])


def stepsPicture(recording, layout):
    """One row per picture number: the picture as first shown, then the
    picture after each command that changed what it shows (or, for a loop,
    at each wait: what the player sees in each pass)."""
    scale = layout["scale"]
    rows = {}
    last = {}
    shown = {}     # per picture: the frame the example last said it shows
    passes, loaded = [], False
    for step in recording.steps:
        number = step["picture"]
        state = (step["width"], step["height"], step["pixels"])
        if frameName(step):
            shown[number] = frameName(step)
        if layout.get("atWaits"):
            # Each pass's tile, and under it whether the game was saved in
            # its wait or loaded before it.
            if number not in rows:
                rows[number] = [firstTile(recording, step, layout)]
            elif step["action"] == "your event waits":
                lines = [shown.get(number, ""), "pass %d" % (len(passes) + 1)] + (["loaded"] if loaded else [])
                passes.append((recording.image(step, scale), lines))
                loaded = False
            elif step["action"] == "the game is saved" and passes:
                passes[-1][1].append("saved")
            elif step["action"] == "the saved game is loaded":
                loaded = True
            continue
        start = layout.get("from", {}).get(number)
        if start is not None:
            if number not in rows and step["action"].split(" ")[0] != start:
                continue
            rows.setdefault(number, [])
        if number not in rows:
            rows[number] = [firstTile(recording, step, layout)]
        elif number not in last or state != last[number]:
            rows[number].append(captioned(recording.image(step, scale), stepCaption(step)))
        last[number] = state
    if layout.get("atWaits"):
        for number in rows:
            rows[number] += [captioned(picture, lines) for picture, lines in passes]
    titles = layout.get("titles", {})
    return stack([flow(tiles, titles.get(number)) for number, tiles in rows.items()])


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
    """The sheet once for each stepping command, its frames named, its steps
    drawn on it."""
    scale = 2
    first = recording.steps[0]
    tiles = []
    for name, moves in stepsArrows(recording).items():
        grid = Grid(recording, first, scale)
        margin = 14
        panel = Image.new("RGB", (grid.picture.width + 2 * margin, grid.picture.height + 2 * margin), PAPER)
        panel.paste(grid.picture, (margin, margin))
        draw = ImageDraw.Draw(panel)

        def centre(frame, dy=0):
            x, y = grid.centre(frame, dy)
            return (x + margin, y + margin)

        left, right = margin - 8, margin + grid.picture.width + 8
        top, bottom = margin - 8, margin + grid.picture.height + 6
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
                side = right if start[0] >= grid.columns // 2 else left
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
    """The quick start as the player sees it, one frame a pass until the
    game is left for the title screen, as the README's GIF: each frame with
    its name under it."""
    scale = 4
    frames = []
    shown = None
    palette = bytes.fromhex(recording.steps[-1]["palette"])
    colours = [tuple(palette[4 * k:4 * k + 3]) for k in range(recording.colours)] + list(CHECK) + [PAPER, INK]
    for step in recording.steps:
        if step["action"] == "the title screen starts":
            break
        shown = frameName(step) or shown
        if step["action"] == "your event waits" or step["action"].startswith("hvx_create_sprite_sheet"):
            picture = recording.image(step, scale)
            frame = Image.new("RGB", (picture.width, picture.height + LINE + 6), PAPER)
            frame.paste(picture, (0, 0))
            draw = ImageDraw.Draw(frame)
            draw.fontmode = "1"  # no shades between ink and paper: the GIF's palette holds neither
            draw.text(((frame.width - textWidth(shown)) // 2, picture.height + 3), shown, fill=INK, font=FONT)
            frames.append(frame)
    # One fixed palette for every frame: the same bytes every time.
    fixed = Image.new("P", (1, 1))
    flat = [c for colour in colours for c in colour]
    fixed.putpalette(flat + [0] * (768 - len(flat)))
    converted = [frame.quantize(palette=fixed, dither=Image.Dither.NONE) for frame in frames]
    converted[0].save(out, format="GIF", save_all=True, append_images=converted[1:], duration=220, loop=0,
                      optimize=False, disposal=1, comment=TEXT_MARK.encode("ascii"))


def savePng(picture, path):
    info = PngImagePlugin.PngInfo()
    info.add_text("Comment", TEXT_MARK)
    picture.save(path, format="PNG", optimize=True, pnginfo=info)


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
        if picture.width > WIDTH:
            sys.exit("drawGuidePictures: %s is %d pixels wide, more than %d" % (name, picture.width, WIDTH))
        savePng(picture, os.path.join(outDir, name + ".png"))
        if name == "quick-start":
            walkAnimation(recording, os.path.join(outDir, "walk.gif"))


main()
