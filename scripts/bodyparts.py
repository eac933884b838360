"""The body parts of the game's people, seen from above and facing up, as small canvases.

Shared by scripts/make-characters.py (the game's people) and scripts/make-spriter-character.py
(the skeletal animation tests' character).
"""
from pngwrite import Canvas, rgba


def foot():
    img = Canvas(12, 18)
    img.ellipse([0, 0, 11, 17], rgba(0x3B2A1E))
    return img


def arm(sleeve):
    img = Canvas(26, 10)  # along the arm, from the shoulder
    img.rounded_rectangle([0, 0, 25, 9], 4, rgba(sleeve))
    return img


def hand(skin, item=None):
    """A hand, or one holding a thing (colour, length in pixels) that points forward."""
    if item is None:
        img = Canvas(10, 10)
        img.ellipse([0, 0, 9, 9], rgba(skin))
        return img
    colour, length = item
    img = Canvas(10, 10 + length)
    img.rectangle([3, 0, 6, length + 2], rgba(colour))
    img.ellipse([0, length, 9, length + 9], rgba(skin))
    return img


def torso(jacket, badge=None):
    img = Canvas(54, 26)
    img.ellipse([0, 0, 53, 25], rgba(jacket))
    if badge:
        img.rectangle([12, 8, 18, 14], rgba(badge))
    return img


def head(skin, nose=None):
    """The nose, toward the front (up), in its own colour or outlined faintly in the skin's."""
    img = Canvas(24, 24)
    img.ellipse([0, 0, 23, 23], rgba(skin))
    if nose is None:
        img.ellipse([7, 2, 16, 6], rgba(skin), rgba(0x000000, 60))
    else:
        img.ellipse([7, 2, 16, 6], rgba(nose), None)
    return img


def cap(colour, brim):
    img = Canvas(26, 22)
    img.ellipse([1, 3, 24, 21], rgba(colour))  # over the top of the head
    if brim:
        img.rectangle([4, 0, 21, 4], rgba(brim))  # the peak, in front
    return img


def hair(colour):
    img = Canvas(26, 22)
    img.ellipse([2, 5, 23, 21], rgba(colour))
    return img


def carried(jacket, skin):
    img = Canvas(64, 26)  # a body lying across both shoulders, its head to the right
    img.ellipse([4, 4, 49, 21], rgba(jacket))
    img.ellipse([44, 5, 59, 20], rgba(skin))
    return img
