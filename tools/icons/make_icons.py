#!/usr/bin/env python3
"""Writes the program's tool-button icons (app/ui/icons/*.svg) from the drawings below.

Every icon is drawn on a 16 x 16 grid in one style: 1.25-unit strokes with round ends in
the ink colour, white paper, and one accent colour per meaning (blue for documents and
views, green for starting and adding, red for stopping and deleting, amber for marks).
Shapes sit on half units so that the strokes fall on whole pixels at 16 px; the files
scale to 32 px and high-DPI screens as vectors. Run it after changing a drawing:
    python3 tools/icons/make_icons.py
"""
import os
import sys

INK = "#2f3b48"
BLUE = "#2b6cd4"
GREEN = "#239152"
RED = "#cf3a2e"
AMBER = "#e39b12"
PAPER = "#ffffff"
SHADE = "#dbe5f3"


def stroke(d, color=INK, width=1.25, fill="none"):
    return (f'<path d="{d}" fill="{fill}" stroke="{color}" stroke-width="{width}" '
            f'stroke-linecap="round" stroke-linejoin="round"/>')


def solid(d, color):
    return f'<path d="{d}" fill="{color}"/>'


def text(x, y, letters, color=INK, size=7, weight="bold"):
    return (f'<text x="{x}" y="{y}" font-family="Liberation Sans" font-size="{size}" '
            f'font-weight="{weight}" fill="{color}">{letters}</text>')


# Building blocks.
def page(x=0):
    return (stroke(f"M{3.5+x} 1.5h6l3 3v10h-9z", fill=PAPER) + stroke(f"M{9.5+x} 1.5v3h3"))


def lines_on_page(x=0, color=INK):
    return stroke(f"M{5.5+x} 7.5h5M{5.5+x} 9.5h5M{5.5+x} 11.5h3", color, 1)


def wave(color=BLUE):
    return stroke("M2.5 10.5c1.5-6 3-6 4.5 0s3 6 4.5 0 2-3 2.5-3", color)


def axes():
    return stroke("M2.5 1.5v12h12")


def plus(cx, cy, color=GREEN):
    return stroke(f"M{cx-2.5} {cy}h5M{cx} {cy-2.5}v5", color, 1.75)


def minus(cx, cy, color=RED):
    return stroke(f"M{cx-2.5} {cy}h5", color, 1.75)


def magnifier(color=INK):
    return stroke("M6.5 2.5a4 4 0 1 1 0 8a4 4 0 1 1 0-8zM9.5 9.5l4.5 4.5", color, 1.5)


def window(x, y, w, h, color=INK):
    return stroke(f"M{x} {y}h{w}v{h}h-{w}z", fill=PAPER) + stroke(f"M{x} {y+2}h{w}", color, 1.5)


def arrow_curve(flip=False):
    d = "M4.5 6.5h6a3 3 0 0 1 0 6h-3M6.5 3.5l-3 3 3 3" if not flip else "M11.5 6.5h-6a3 3 0 0 0 0 6h3M9.5 3.5l3 3-3 3"
    return stroke(d, BLUE, 1.5)


def resistor(color=INK):
    return stroke("M1.5 8h2l1-2.5 2 5 2-5 2 5 2-5 1 2.5h2", color)


def dashed(svg, pattern="1.5 1.5"):
    return svg.replace('stroke-linejoin', f'stroke-dasharray="{pattern}" stroke-linejoin')


def dot(cx, cy, r, color):
    return solid(f"M{cx} {cy-r}a{r} {r} 0 1 1 0 {2*r}a{r} {r} 0 1 1 0-{2*r}z", color)


def ring(cx, cy, r, color=INK, width=1.25, fill="none"):
    return stroke(f"M{cx} {cy-r}a{r} {r} 0 1 1 0 {2*r}a{r} {r} 0 1 1 0-{2*r}z", color, width, fill)


def cursor_line(x, color=RED):
    """The plot cursor: a vertical line across the plot."""
    return stroke(f"M{x} 1.5v12", color, 1)


def paper_under(x, y, w, h):
    """Clears a corner so that a badge (plus, minus) reads over a drawing."""
    return solid(f"M{x} {y}h{w}v{h}h-{w}z", PAPER)


def folder(x=0, y=0, color=INK, fill=PAPER):
    return stroke(f"M{1.5+x} {4.5+y}v9h{11}v-7.5h-6l-1.5-1.5z", color, 1.25, fill)


def chip():
    return stroke("M4.5 3.5h7v9h-7zM2.5 5.5h2M2.5 8h2M2.5 10.5h2M11.5 5.5h2M11.5 8h2M11.5 10.5h2", fill=PAPER)


ICONS = {
    # The program's own icon, on every window's title bar: a resistor's zigzag and a
    # sine wave, white on a blue tile.
    "quasivolt": stroke("M1.5 3.5a2 2 0 0 1 2-2h9a2 2 0 0 1 2 2v9a2 2 0 0 1-2 2h-9a2 2 0 0 1-2-2z", INK, 1, BLUE)
    + stroke("M2.5 10.5h2l1-2 1.5 4 1.5-4 1.5 4 1.5-4 1 2h1.5", PAPER, 1.25)
    + stroke("M3 6c1.5-3 3-3 4.5 0s3 3 4.5 0", AMBER, 1.25),
    # File
    "new": page() + plus(12, 12),
    "openfile": stroke("M1.5 4.5v9h11l2.5-6h-11l-2.5 6", fill=PAPER) + stroke("M1.5 4.5v-2h4l1 1.5h5v3.5", BLUE),
    "savefile": stroke("M2.5 2.5h9l2 2v9h-11z", BLUE, fill=PAPER) + stroke("M5 2.5v4h6v-4M5 13.5v-4h6v4", BLUE, 1),
    "revert": page() + stroke("M10.5 12.5a3 3 0 1 1 0-.1M10.5 9.5v3h-3", RED, 1.25),
    "print": stroke("M4.5 6.5v-5h7v5", fill=PAPER) + stroke("M2.5 6.5h11v5h-11z", fill=SHADE)
    + stroke("M4.5 10.5h7v4h-7z", fill=PAPER),
    "ppreview": page() + stroke("M7.5 7.5a2.5 2.5 0 1 1 0 5a2.5 2.5 0 1 1 0-5zM9.5 11.5l3 3", BLUE, 1.25),
    "prtsetup": stroke("M2.5 6.5h11v5h-11z", fill=SHADE) + stroke("M4.5 6.5v-5h7v5")
    + stroke("M8 9a1.5 1.5 0 1 1 0 .1", BLUE, 1.5),
    "lbr2lib": chip() + stroke("M13.5 14.5h-5", GREEN, 1.5),
    "lib2lbr": page() + stroke("M5.5 8.5h5M5.5 11h5", INK, 1) + stroke("M1.5 14.5h5", GREEN, 1.5),
    "cir2ckt": resistor() + text(3, 15, "SP", BLUE, 6),
    # Edit
    "undo": arrow_curve(),
    "redo": arrow_curve(True),
    "cut": stroke("M4.5 1.5l7 9M11.5 1.5l-7 9") + stroke("M4 11a2 2 0 1 1 0 3.5a2 2 0 1 1 0-3.5zM12 11a2 2 0 1 1 0 3.5"
                                                        "a2 2 0 1 1 0-3.5z", BLUE),
    "copy": stroke("M2.5 1.5h7v9h-7z", fill=PAPER) + stroke("M6.5 5.5h7v9h-7z", BLUE, fill=PAPER),
    "paste": stroke("M3.5 2.5h9v12h-9z", fill=SHADE) + stroke("M6 1.5h4v2h-4z", fill=PAPER)
    + stroke("M7.5 6.5h6v8h-6z", BLUE, fill=PAPER),
    "clear": stroke("M3.5 3.5l9 9M12.5 3.5l-9 9", RED, 2),
    "selectal": stroke("M2.5 2.5h11v11h-11z", BLUE, 1, "none").replace('stroke-linejoin', 'stroke-dasharray="2 1.5" stroke-linejoin')
    + stroke("M5.5 5.5h5v5h-5z", fill=SHADE),
    "findcomp": resistor() + stroke("M10.5 9.5a2.5 2.5 0 1 1 0 .1M12.5 11.5l2 2", BLUE, 1.5),
    "find": magnifier(BLUE),
    "repeat": magnifier() + stroke("M13.5 2.5v4h-4", GREEN, 1.5),
    "model": chip() + text(5.2, 10.5, "M", BLUE, 6),
    "property": stroke("M2.5 2.5h11v11h-11z", fill=PAPER) + stroke("M4.5 5.5h2M4.5 8h2M4.5 10.5h2", BLUE, 1.25)
    + stroke("M8 5.5h4M8 8h4M8 10.5h4", INK, 1),
    "color": stroke("M8 1.5a6.5 6.5 0 1 0 0 13c1 0 1.5-1 1-2s0-2 1.5-2h2.5a1.5 1.5 0 0 0 1.5-1.5a6.5 6.5 0 0 0-6.5-7.5z",
                    fill=PAPER)
    + solid("M4 6.5a1.2 1.2 0 1 1 0 .1z", RED) + solid("M7 4a1.2 1.2 0 1 1 0 .1z", AMBER)
    + solid("M10.5 5a1.2 1.2 0 1 1 0 .1z", GREEN) + solid("M4.5 10a1.2 1.2 0 1 1 0 .1z", BLUE),
    "font": text(1.5, 13, "A", INK, 12) + text(9, 13, "a", BLUE, 8),
    "attdisp": resistor() + text(4, 5.5, "R1", BLUE, 5.5),
    "tofront": stroke("M1.5 1.5h8v8h-8z", fill=SHADE) + stroke("M6.5 6.5h8v8h-8z", BLUE, fill=PAPER),
    "toback": stroke("M6.5 6.5h8v8h-8z", BLUE, fill=SHADE) + stroke("M1.5 1.5h8v8h-8z", fill=PAPER),
    "pageadd": page(-1) + plus(12, 12),
    "pagedel": page(-1) + minus(12, 12),
    # Options
    "pref": stroke("M2.5 4.5h11M2.5 8h11M2.5 11.5h11", INK, 1)
    + stroke("M5 3a1.5 1.5 0 1 1 0 3a1.5 1.5 0 1 1 0-3zM10.5 6.5a1.5 1.5 0 1 1 0 3a1.5 1.5 0 1 1 0-3z"
             "M7 10a1.5 1.5 0 1 1 0 3a1.5 1.5 0 1 1 0-3z", BLUE, 1.25, PAPER),
    "gs": stroke("M8 2.5l1 1.8 2-.4.4 2 1.8 1-1 1.8 1 1.8-1.8 1-.4 2-2-.4-1 1.8-1-1.8-2 .4-.4-2-1.8-1 1-1.8-1-1.8"
                 " 1.8-1 .4-2 2 .4z", fill=PAPER) + stroke("M8 6.5a1.5 1.5 0 1 1 0 3a1.5 1.5 0 1 1 0-3z", BLUE),
    "digall": stroke("M1.5 11.5h3v-7h4v7h3v-7h3", GREEN, 1.5),
    # Windows
    "tileh": window(1.5, 1.5, 13, 6) + window(1.5, 8.5, 13, 6),
    "tilev": window(1.5, 1.5, 6, 13) + window(8.5, 1.5, 6, 13),
    "cascade": window(1.5, 1.5, 9, 7) + window(5.5, 6.5, 9, 8),
    "makemax": window(1.5, 1.5, 13, 13) + stroke("M5.5 10.5l5-5M7.5 5.5h3v3", BLUE, 1.25),
    "makeqrt": window(1.5, 1.5, 13, 13) + stroke("M8 3.5v11M1.5 9h13", INK, 1),
    "calc": stroke("M3.5 1.5h9v13h-9z", fill=PAPER) + stroke("M5 3.5h6v2.5h-6z", BLUE, 1, SHADE)
    + stroke("M5.5 8.5h.1M8 8.5h.1M10.5 8.5h.1M5.5 10.5h.1M8 10.5h.1M10.5 10.5h.1M5.5 12.5h.1M8 12.5h.1M10.5 12.5h.1",
             INK, 1.5),
    "zoomin": magnifier() + stroke("M4.5 6.5h4M6.5 4.5v4", GREEN, 1.5),
    "zoomout": magnifier() + stroke("M4.5 6.5h4", RED, 1.5),
    # The drawing's start (its page origin) and end (the lower-right corner of its objects).
    "drawhome": stroke("M5.5 5.5h9v9h-9z", INK, 1, PAPER) + stroke("M1.5 1.5h6M1.5 1.5v6M1.5 1.5l5.5 5.5", BLUE, 1.5),
    "drawend": stroke("M1.5 1.5h9v9h-9z", INK, 1, PAPER) + stroke("M14.5 14.5h-6M14.5 14.5v-6M14.5 14.5l-5.5-5.5", BLUE, 1.5),
    "gotoflag": stroke("M3.5 14.5v-13") + stroke("M3.5 2h8l-2 2.5 2 2.5h-8", AMBER, 1.25, AMBER),
    # Analysis
    "limits": axes() + stroke("M5 4.5h7M5 9.5h7", AMBER, 1, "none") + wave(BLUE).replace("M2.5 10.5", "M2.5 9.5"),
    "stepping": axes() + stroke("M3.5 11.5c3-6 6-7 10-8M3.5 12c3-3 6-4 10-4.5M3.5 12.5c3-1 6-1.5 10-1.5", BLUE, 1),
    "animate": resistor() + stroke("M6 2.5l1.5 2 1.5-2", AMBER, 1.25) + stroke("M6 13.5l1.5-2 1.5 2", AMBER, 1.25),
    "optimize": axes() + stroke("M3.5 4.5c2 7 4 8 5 8s3-1 5-8", BLUE) + solid("M8.5 10.8a1.5 1.5 0 1 1 0 3a1.5 1.5 0 1 1 0-3z", GREEN),
    "agraph": axes() + wave(),
    "aoutput": page() + text(4.6, 12.5, "01", BLUE, 5.5),
    "mcstatis": axes() + stroke("M4.5 13v-3h2v3M7 13v-8h2v8M9.5 13v-5h2v5", BLUE, 1, SHADE),
    "vid": stroke("M1.5 3.5h13v9h-13z", fill=PAPER) + stroke("M4 10l2.5-4 2 3 1.5-2 2 3", BLUE, 1.25),
    "mcop": axes() + stroke("M4 12c1-4 2-8 3.5-8s2.5 4 3.5 8", BLUE) + stroke("M7.5 4v9", AMBER, 1),
    "mcadd": axes() + stroke("M4 12c1-4 2-7 3-7s2 3 3 7", BLUE) + plus(12, 4),
    "mcdel": axes() + stroke("M4 12c1-4 2-7 3-7s2 3 3 7", BLUE) + minus(12, 4),
    "start": solid("M4 2.5v11l9-5.5z", GREEN),
    "stop": solid("M3.5 3.5h9v9h-9z", RED),
    "pause": solid("M4 3h3v10h-3zM9 3h3v10h-3z", AMBER),
    "g3dadd": stroke("M2.5 11.5l5 2.5 5-2.5M2.5 11.5v-7l5-2.5 5 2.5v7M7.5 14v-7l-5-2.5M7.5 7l5-2.5", BLUE, 1) + plus(12.5, 12.5),
    "g3ddel": stroke("M2.5 11.5l5 2.5 5-2.5M2.5 11.5v-7l5-2.5 5 2.5v7M7.5 14v-7l-5-2.5M7.5 7l5-2.5", BLUE, 1) + minus(12.5, 12.5),
    "perfadd": axes() + stroke("M4 11l3-3 2 1 4-5", BLUE) + plus(12, 11),
    "perfdel": axes() + stroke("M4 11l3-3 2 1 4-5", BLUE) + minus(12, 11),
    "thumb": window(1.5, 1.5, 13, 13) + stroke("M3.5 11.5c2-5 3-5 4.5 0s2.5 5 4.5 0", BLUE, 1),
    # Modes
    "select": solid("M4 1.5v12l3-3 2.5 5 1.8-.9-2.5-5h4z", INK),
    "comp": resistor(BLUE),
    "text": text(2, 13, "T", INK, 13, "normal") + stroke("M12.5 3.5v9", BLUE, 1),
    "wire": stroke("M2.5 12.5h5v-9h6", BLUE, 1.5) + solid("M2.5 11a1.5 1.5 0 1 1 0 3a1.5 1.5 0 1 1 0-3z", INK),
    "wired": stroke("M2.5 12.5l11-9", BLUE, 1.5) + solid("M2.5 11a1.5 1.5 0 1 1 0 3a1.5 1.5 0 1 1 0-3z", INK),
    "graphic": stroke("M2.5 2.5h6v6h-6z", INK, 1.25) + stroke("M10.5 6.5a3.5 3.5 0 1 1 0 7a3.5 3.5 0 1 1 0-7z", BLUE),
    "line": stroke("M2.5 13.5l11-11", INK, 1.5),
    "ellipse": stroke("M8 3.5c3.5 0 6 2 6 4.5s-2.5 4.5-6 4.5-6-2-6-4.5 2.5-4.5 6-4.5z", INK, 1.25),
    "rect": stroke("M2.5 3.5h11v9h-11z", INK, 1.25),
    "diam": stroke("M8 1.5l6.5 6.5-6.5 6.5-6.5-6.5z", INK, 1.25),
    "arc": stroke("M2.5 12.5a8 8 0 0 1 11-8", INK, 1.5),
    "pie": stroke("M8 8v-6a6 6 0 1 1-6 6z", INK, 1.25, SHADE),
    "polyclos": stroke("M2.5 10.5l3-8 8 3-2 8z", INK, 1.25),
    "flag": stroke("M4.5 14.5v-12") + stroke("M4.5 3h7l-2 2.5 2 2.5h-7", BLUE, 1.25, SHADE),
    "meta": stroke("M2.5 2.5h11v11h-11z", INK, 1) + text(4, 11.5, "W", BLUE, 7),
    "leftbrk": stroke("M6.5 2.5h-3v11h3", INK, 1.5) + stroke("M9 8h4", BLUE, 1),
    "rightbrk": stroke("M9.5 2.5h3v11h-3", INK, 1.5) + stroke("M3 8h4", BLUE, 1),
    "bothbrk": stroke("M5.5 2.5h-3v11h3M10.5 2.5h3v11h-3", INK, 1.5),
    "info": stroke("M8 1.5a6.5 6.5 0 1 1 0 13a6.5 6.5 0 1 1 0-13z", BLUE, 1.25, PAPER) + stroke("M8 7v4.5", BLUE, 1.75)
    + solid("M8 3.6a1 1 0 1 1 0 2a1 1 0 1 1 0-2z", BLUE),
    "help": stroke("M8 1.5a6.5 6.5 0 1 1 0 13a6.5 6.5 0 1 1 0-13z", GREEN, 1.25, PAPER)
    + stroke("M6 6.2a2 2 0 1 1 2.8 1.8c-.6.3-.8.7-.8 1.5", GREEN, 1.5) + solid("M8 10.9a1 1 0 1 1 0 2a1 1 0 1 1 0-2z", GREEN),
    "digtrc": stroke("M1.5 6.5h3v-4h4v4h3v-4h3", GREEN, 1.25) + stroke("M1.5 13.5h5v-4h4v4h4", BLUE, 1.25),
    "digtrc2": stroke("M1.5 6.5h3v-4h4v4h3v-4h3", GREEN, 1.25) + stroke("M1.5 13.5h5v-4h4v4h4", RED, 1.25),
    "scale": stroke("M2.5 13.5v-11M2.5 13.5h11M2.5 2.5l11 11", INK, 1.25) + stroke("M9 13.5v-2M13.5 9h-2", BLUE, 1),
    "cursor": axes() + wave() + stroke("M9.5 1.5v13", RED, 1),
    "measureh": stroke("M2.5 3.5v9M13.5 3.5v9", INK, 1) + stroke("M3 8h10M5 6l-2 2 2 2M11 6l2 2-2 2", BLUE, 1.25),
    "measurev": stroke("M3.5 2.5h9M3.5 13.5h9", INK, 1) + stroke("M8 3v10M6 5l2-2 2 2M6 11l2 2 2-2", BLUE, 1.25),
    "tag": stroke("M1.5 7.5v-5h5l8 8-5 5z", AMBER, 1.25, PAPER) + solid("M4.5 4a1 1 0 1 1 0 2a1 1 0 1 1 0-2z", AMBER),
    # Box edits
    "step": stroke("M2.5 2.5h6v6h-6z", INK, 1, "none").replace('stroke-linejoin', 'stroke-dasharray="1.5 1.5" stroke-linejoin')
    + stroke("M7.5 7.5h6v6h-6z", BLUE, 1.25, SHADE),
    "mirror": stroke("M8 1.5v13", INK, 1).replace('stroke-linejoin', 'stroke-dasharray="1.5 1.5" stroke-linejoin')
    + stroke("M6.5 3.5v9l-5-4.5z", BLUE, 1.25, SHADE) + stroke("M9.5 3.5v9l5-4.5z", BLUE, 1.25),
    "rotate": stroke("M12.5 8a4.5 4.5 0 1 1-1.3-3.2M11.5 1.8v3h-3", BLUE, 1.5),
    "flipy": stroke("M1.5 8h13", INK, 1).replace('stroke-linejoin', 'stroke-dasharray="1.5 1.5" stroke-linejoin')
    + stroke("M3.5 6.5h9l-4.5-5z", BLUE, 1.25, SHADE) + stroke("M3.5 9.5h9l-4.5 5z", BLUE, 1.25),
    "filpx": stroke("M8 1.5v13", INK, 1).replace('stroke-linejoin', 'stroke-dasharray="1.5 1.5" stroke-linejoin')
    + stroke("M6.5 3.5v9l-5-4.5z", BLUE, 1.25) + stroke("M9.5 3.5v9l5-4.5z", BLUE, 1.25, SHADE),
    # View flags
    "gridtext": stroke("M2.5 2.5h11v11h-11z", INK, 1) + text(4.2, 11.5, "T", BLUE, 8),
    "comptext": resistor() + text(9, 6, "1k", BLUE, 5.5),
    "node": stroke("M1.5 8h13M8 2.5v11", INK, 1.25) + solid("M8 6a2 2 0 1 1 0 4a2 2 0 1 1 0-4z", BLUE),
    "nodev": stroke("M1.5 11.5h13", INK, 1.25) + text(2.5, 8.5, "1.2V", BLUE, 6),
    "current": stroke("M1.5 10.5h13", INK, 1.25) + stroke("M4 6h8M10 4l2 2-2 2", RED, 1.25),
    "power": stroke("M1.5 11.5h13", INK, 1.25) + text(3.5, 8.5, "W", AMBER, 7),
    "conditin": stroke("M1.5 11.5h13", INK, 1.25) + text(1.5, 8.5, "ON", GREEN, 6),
    "pin": stroke("M1.5 8h7", INK, 1.25) + stroke("M8.5 4.5h6v7h-6z", INK, 1.25, SHADE)
    + solid("M3.5 6.5a1.5 1.5 0 1 1 0 3a1.5 1.5 0 1 1 0-3z", RED),
    "cross": stroke("M1.5 8h13M8 1.5v13", INK, 1.25) + stroke("M8 8m-2 0a2 2 0 1 0 4 0a2 2 0 1 0-4 0", BLUE, 1.25),
    "grid": stroke("M4 2v12M8 2v12M12 2v12M2 4h12M2 8h12M2 12h12", BLUE, .75),
    "border": stroke("M1.5 1.5h13v13h-13z", INK, 1.5) + stroke("M3.5 3.5h9v9h-9z", BLUE, .75),
    "title": stroke("M1.5 1.5h13v13h-13z", INK, 1) + stroke("M7.5 10.5h7M7.5 10.5v4", BLUE, 1, SHADE),
    "rubber": stroke("M2.5 12.5h4l2-6h5", BLUE, 1.5).replace('stroke-linejoin', 'stroke-dasharray="2 1.5" stroke-linejoin'),
    # Plot windows: what the plot shows
    "datapts": axes() + stroke("M4 11.5l3-5 3 2 3.5-5", BLUE, 1)
    + "".join(solid(f"M{x-1.25} {y-1.25}h2.5v2.5h-2.5z", INK) for x, y in ((4, 11.5), (7, 6.5), (10, 8.5), (13.5, 3.5))),
    "tokens": axes() + stroke("M3.5 5.5c3 0 6 1 10 0", BLUE, 1) + stroke("M3.5 10.5c3 0 6-1 10 0", GREEN, 1)
    + solid("M7 4h3v3h-3z", BLUE) + solid("M8.5 8.5l2 3.2h-4z", GREEN),
    "ruler": axes() + stroke("M5.5 13.5v-2M8.5 13.5v-3M11.5 13.5v-2M14.5 13.5v-3M2.5 10.5h2M2.5 7.5h3M2.5 4.5h2", BLUE, 1),
    "plus": axes() + stroke("M6.5 3.5v3M5 5h3M11.5 3.5v3M10 5h3M6.5 8v3M5 9.5h3M11.5 8v3M10 9.5h3", BLUE, 1),
    "xaxis": stroke("M1.5 1.5h13v13h-13z", INK, 1) + stroke("M3 8h10.5M11.5 6l2 2-2 2", BLUE, 1.5)
    + stroke("M5.5 7v2M8.5 7v2", BLUE, 1),
    "yaxis": stroke("M1.5 1.5h13v13h-13z", INK, 1) + stroke("M8 13v-10.5M6 4.5l2-2 2 2", BLUE, 1.5)
    + stroke("M7 7.5h2M7 10.5h2", BLUE, 1),
    "minorlog": axes() + stroke("M6.5 1.5v11M9 1.5v11M10.5 1.5v11M11.75 1.5v11M12.75 1.5v11", BLUE, .75)
    + stroke("M14.5 1.5v11", INK, 1),
    "log25": axes() + dashed(stroke("M6.5 1.5v11M11.5 1.5v11", BLUE, 1), "2 1") + stroke("M14.5 1.5v11", INK, 1),
    "baseline": axes() + dashed(stroke("M3 8.5h11.5", AMBER, 1.25), "2 1.5")
    + stroke("M3.5 8.5c1.5-7 3-7 4 0s2.5 5 3.5 0 2-3 3-2", BLUE, 1.25),
    "horizcur": axes() + wave() + stroke("M2.5 5.5h12", RED, 1),
    # Plot windows: moving the cursors to a place
    "gotox": axes() + cursor_line(12) + stroke("M4 7.5h6M8 5.5l2 2-2 2", GREEN, 1.5),
    "gotoy": axes() + stroke("M2.5 3.5h12", RED, 1) + stroke("M8 12v-6M6 8l2-2 2 2", GREEN, 1.5),
    "gotoperf": axes() + stroke("M4 11l3-3 2 1 4-5", BLUE) + cursor_line(10) + dot(10, 8.2, 1.6, AMBER),
    "gotobrnc": axes() + stroke("M3.5 11.5c3-6 6-7 10-8M3.5 12.5c3-1 6-1.5 10-1.5", BLUE, 1)
    + stroke("M3.5 12c3-3 6-4 10-4.5", RED, 1.75),
    "pkey": axes() + cursor_line(10.5) + text(3.2, 7, "1.5", BLUE, 5.5) + wave(BLUE).replace("M2.5 10.5", "M2.5 11.5"),
    "enxscale": stroke("M1.5 13.5h13M4.5 13.5v-1.5M8 13.5v-1.5M11.5 13.5v-1.5", INK, 1)
    + stroke("M2.5 7.5h11M5 5l-2.5 2.5 2.5 2.5M11 5l2.5 2.5-2.5 2.5", GREEN, 1.5),
    "enyscale": stroke("M2.5 1.5v13M2.5 4.5h1.5M2.5 8h1.5M2.5 11.5h1.5", INK, 1)
    + stroke("M9 2.5v11M6.5 5l2.5-2.5 2.5 2.5M6.5 11l2.5 2.5 2.5-2.5", GREEN, 1.5),
    # Plot windows: cursor searches (a red cursor marks where the search stops)
    "next": stroke("M1.5 12.5l4-5 4 2 5-5", BLUE, 1)
    + "".join(dot(x, y, 1.25, INK) for x, y in ((1.5, 12.5), (5.5, 7.5), (14.5, 4.5))) + cursor_line(9.5)
    + dot(9.5, 9.5, 1.6, RED) + stroke("M3 3.5h4.5M6 2l1.5 1.5-1.5 1.5", GREEN, 1.25),
    "nextin": stroke("M1.5 12.5l4-5 4 2 5-5", BLUE, 1) + dot(1.5, 12.5, 1.25, INK) + dot(5.5, 7.5, 1.25, INK)
    + cursor_line(7.5) + ring(7.5, 8.5, 1.5, RED, 1.25, PAPER) + stroke("M2 3.5h3M4 2l1.5 1.5-1.5 1.5", GREEN, 1.25),
    "peak": stroke("M1.5 13.5C4 1.5 12 1.5 14.5 13.5", BLUE, 1.25) + cursor_line(8) + dot(8, 4.5, 1.8, RED),
    "valley": stroke("M1.5 2.5C4 14.5 12 14.5 14.5 2.5", BLUE, 1.25) + cursor_line(8) + dot(8, 11.5, 1.8, RED),
    "high": dashed(stroke("M1.5 3h13", AMBER, 1), "1.5 1") + stroke("M1.5 13c1.5-4 2.5-6 3.5-6s2 4 3.5 4 2-8 3-8 2 5 3 7", BLUE, 1.25)
    + dot(11.5, 5.5, 1.8, RED),
    "low": dashed(stroke("M1.5 13h13", AMBER, 1), "1.5 1") + stroke("M1.5 3c1.5 4 2.5 6 3.5 6s2-4 3.5-4 2 8 3 8 2-5 3-7", BLUE, 1.25)
    + dot(11.5, 10.5, 1.8, RED),
    "inflectn": stroke("M1.5 13.5C8 13.5 8 2.5 14.5 2.5", BLUE, 1.25) + stroke("M5.8 11.8l4.4-7.6", AMBER, 1)
    + dot(8, 8, 1.8, RED),
    "ghigh": dashed(stroke("M1.5 2.5h13", AMBER, 1), "1.5 1") + stroke("M1.5 13c2-3 4-6 6-6s4 4 7 5", GREEN, 1.25)
    + stroke("M1.5 12c2-5 4-7 6-7.5s3.5-1 5-2.5 2 0 2.5 1", BLUE, 1.25) + dot(12, 3, 1.8, RED),
    "glow": dashed(stroke("M1.5 13.5h13", AMBER, 1), "1.5 1") + stroke("M1.5 3c2 3 4 6 6 6s4-4 7-5", GREEN, 1.25)
    + stroke("M1.5 4c2 5 4 7 6 7.5s3.5 1 5 2.5 2 0 2.5-1", BLUE, 1.25) + dot(12, 13, 1.8, RED),
    "top": stroke("M1.5 9.5c4-2 8-2 13-1M1.5 13c4-1.5 8-1.5 13-1", BLUE, 1) + stroke("M1.5 5.5c4-2.5 8-2.5 13-1.5", RED, 1.75)
    + stroke("M8 3.5v-2", RED, 1),
    "bottom": stroke("M1.5 3.5c4-2 8-2 13-1M1.5 7c4-1.5 8-1.5 13-1", BLUE, 1) + stroke("M1.5 11.5c4-2.5 8-2.5 13-1.5", RED, 1.75)
    + stroke("M8 12.5v2", RED, 1),
    # Model library window
    "addmdl": chip() + text(5.2, 10.5, "M", BLUE, 6) + paper_under(9, 9, 7, 7) + plus(12.5, 12.5),
    # Shape editor
    "shremove": page() + paper_under(9, 9, 7, 7) + stroke("M10.5 10.5l4 4M14.5 10.5l-4 4", RED, 1.75),
    "polyopen": stroke("M2.5 12.5l3-9 5 6 3-6", INK, 1.25),
    "root": dashed(stroke("M1.5 2.5h13v11h-13z", INK, 1)) + stroke("M2.5 8h1.5l1-2.5 2 5 2-5 2 5 1-2.5h1.5", BLUE, 1.25),
    "shtext": text(2, 13, "T", INK, 13, "normal") + stroke("M12.5 3.5v9", BLUE, 1),
    "pan": stroke("M8 1.5v13M1.5 8h13M6 3.5l2-2 2 2M6 12.5l2 2 2-2M3.5 6l-2 2 2 2M12.5 6l2 2-2 2", BLUE, 1.25),
    "selnext": stroke("M1.5 1.5h6v6h-6z", INK, 1) + dashed(stroke("M8.5 8.5h6v6h-6z", BLUE, 1.25, SHADE))
    + stroke("M4.5 9v3h2.5M5.5 10.5l1.5 1.5-1.5 1.5", GREEN, 1.25),
    "dip": stroke("M3.5 3.5h9v9h-9z", INK, 1.25, SHADE),
    "trans": solid("M1.5 1.5h8v8h-8z", BLUE) + stroke("M5.5 5.5h9v9h-9z", INK, 1.25),
    "solid": solid("M1.5 1.5h8v8h-8z", BLUE) + stroke("M5.5 5.5h9v9h-9z", INK, 1.25, SHADE),
    "seven": stroke("M5.5 2h5M4.5 3v4M11.5 3v4M5.5 8h5M4.5 9v4M11.5 9v4M5.5 14h5", RED, 1.5),
    "led": dot(8, 9.5, 3.5, RED) + stroke("M8 1.5v2M3 3.5l1.5 1.5M13 3.5l-1.5 1.5", AMBER, 1.25),
    "switch": stroke("M4.5 4.5h7a3.5 3.5 0 0 1 0 7h-7a3.5 3.5 0 0 1 0-7z", INK, 1.25, SHADE) + dot(11.5, 8, 2.5, GREEN),
    "spst": stroke("M1 11.5h3M12 11.5h3M4.5 11.5l7.5-5", INK, 1.25) + ring(4.5, 11.5, 1, INK, 1, PAPER)
    + ring(12, 11.5, 1, INK, 1, PAPER),
    "spdt": stroke("M1 8h3M12 4h3M12 12h3M4.5 8l7.5-4", INK, 1.25) + ring(4.5, 8, 1, INK, 1, PAPER)
    + ring(12, 4, 1, INK, 1, PAPER) + ring(12, 12, 1, INK, 1, PAPER),
    "dpst": stroke("M1 6h3M12 6h3M4.5 6l7.5-4M1 13.5h3M12 13.5h3M4.5 13.5l7.5-4", INK, 1.25)
    + dashed(stroke("M8 4v7.5", BLUE, 1), "1 1"),
    "traffic": stroke("M5 1.5h6v13h-6z", INK, 1.25, SHADE) + dot(8, 4, 1.5, RED) + dot(8, 8, 1.5, AMBER) + dot(8, 12, 1.5, GREEN),
    "meter": stroke("M1.5 3.5h13v10h-13z", INK, 1.25, PAPER) + stroke("M3.5 11.5a4.5 4.5 0 0 1 9 0", INK, 1)
    + stroke("M8 11.5l2.5-4", RED, 1.25),
    "analgbar": stroke("M1.5 5.5h13v5h-13z", INK, 1.25, PAPER) + solid("M2.75 6.75h7v2.5h-7z", GREEN),
    "relay": stroke("M1.5 9.5h5v5h-5zM1.5 14.5l5-5", INK, 1.25) + stroke("M9 9.5h-1M9.5 9.5l4-4", INK, 1.25)
    + dashed(stroke("M4 9v-4.5h7", BLUE, 1), "1 1"),
    "analgled": dot(8, 6.5, 3.5, AMBER) + stroke("M3.5 14.5h2v-1.5h-2zM7 14.5h2v-2.5h-2zM10.5 14.5h2v-3.5h-2z", INK, .75, SHADE),
    "motor": ring(8, 8, 6, INK, 1.25, PAPER) + text(4.3, 11, "M", BLUE, 8),
    "currents": stroke("M1.5 10.5h13", INK, 1.25) + stroke("M4 6h8M10 4l2 2-2 2", RED, 1.25),
    "gridlock": "".join(dot(x, y, .9, INK) for x in (3, 8, 13) for y in (3, 8, 13)) + ring(8, 8, 2.5, BLUE, 1.5),
    # Component editor
    "compimp": stroke("M7.5 2.5h6v11h-6z", INK, 1.25, PAPER) + stroke("M9 5h3M9 7.5h3M9 10h3", INK, 1)
    + stroke("M1.5 8h4.5M4 6l2 2-2 2", GREEN, 1.5),
    "addwizrd": stroke("M2.5 13.5l7-7", INK, 1.75) + stroke("M12 1.5v4M10 3.5h4M13.5 8.5v3M12 10h3M6.5 2v2.5M5.25 3.25h2.5", AMBER, 1),
    "partlist": stroke("M2.5 1.5h11v13h-11z", INK, 1.25, PAPER) + stroke("M7 5h4.5M7 8h4.5M7 11h4.5", INK, 1)
    + dot(4.8, 5, .9, BLUE) + dot(4.8, 8, .9, BLUE) + dot(4.8, 11, .9, BLUE),
    "addcomp": stroke("M1.5 11h2l1-2.5 2 5 2-5 2 5 2-5 1 2.5h2", BLUE, 1.25) + plus(12, 3.5),
    "addgroup": folder() + paper_under(9, 9, 7, 7) + plus(12.5, 12.5),
    "setcost": text(1.5, 12.5, "$", GREEN, 11) + solid("M11.5 1.5l-3 7h2.5l-1.5 6 4.5-8h-2.5l1.5-5z", AMBER),
    "compmove": stroke("M1.5 2.5h5v4h-5z", BLUE, 1.25, SHADE) + stroke("M7.5 8.5v6h7v-5h-4l-1-1z", INK, 1.25, PAPER)
    + stroke("M4 7.5v4h3M5.5 10l1.5 1.5-1.5 1.5", GREEN, 1.25),
    "cmpsort": text(1.5, 7, "A", INK, 7) + text(1.5, 15, "Z", INK, 7) + stroke("M11.5 2v11.5M9 11l2.5 2.5 2.5-2.5", BLUE, 1.5),
    "cmptrans": stroke("M1.5 1.5h6v8h-6z", INK, 1.25, PAPER) + stroke("M8.5 6.5h6v8h-6z", BLUE, 1.25, PAPER)
    + stroke("M3 11.5v2h3.5M5.5 12l1.5 1.5-1.5 1.5M13 4.5v-2h-3.5M10.5 4l-1.5-1.5 1.5-1.5", GREEN, 1),
}

HEADER = '<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16" viewBox="0 0 16 16">'


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..", "app", "ui", "icons")
    os.makedirs(out, exist_ok=True)
    for name, body in sorted(ICONS.items()):
        with open(os.path.join(out, name + ".svg"), "w") as f:
            f.write(HEADER + body + "</svg>\n")
    print(f"{len(ICONS)} icons written to {os.path.normpath(out)}")


if __name__ == "__main__":
    main()
