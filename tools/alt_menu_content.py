"""The timed mode's menu (content/scenes/AltMenu.json): the main panel with the name field and
the character on its stage, the sliding shop with its runner and power-up tabs, the level
panel and the loading screen while "Demo" loads. Written by make_race_content.py, which hands
over its own builders (`m`), so both menus share one look."""

import text_limits
from scene_json import obj, comp, mesh, call

# The level panel: one button a timed level, in order, so the panel and the templates cannot
# disagree. Three wide leaves room for each level's name under its number; more levels take
# more columns and drop the names, and past the last layout the panel would not fit a phone.
LEVEL_GRIDS = [(12, 3, (330, 250)), (20, 4, (240, 220)), (30, 5, (190, 190))]  # up to n levels: columns, tile
MOST_LEVELS = LEVEL_GRIDS[-1][0]  # the timed levels' check (timed_content.py) holds them to these two
LEVEL_TOP = 360       # the grid's top edge, under the title and the hint
LEVEL_BOTTOM = -880   # and the lowest its tiles may reach
LEVEL_GAP = 20
LEVEL_NAME = 24      # characters of a name on its button, which wraps it onto two lines at most
MS = "@MenuScript"
C = "@Canvas"
STAGE = "#d9dee6"


def ms(op, arg=None):
    return call(MS, "MenuScript", op, arg)


def click(*calls):
    """Every button of this menu clicks through the menu's own sound manager."""
    return [call("@GameSoundManager", "GameSoundManager", "PlaySound", 0), *calls]


def main_panel(m):
    field = C + "/MainPanel/Name/Field"
    return obj("MainPanel", [m.full()], [
        obj("Top", [m.rect((0, 1), (1, 1), (0, 0), (0, 220), (0.5, 1)), m.image("White", m.NAVY + "d0")], [
            obj("Title", [m.rect((0, 0), (1, 1), (80, 0)), m.text("Race the clock", 84)])]),
        m.icon_button("Back", (-440, 850), (150, 150), "IconBack", click(ms("BackButton")), None, "ButtonRed"),
        obj("Name", [m.centered((0, 580), (900, 260)), m.image("Panel")], [
            obj("Label", [m.rect((0, 1), (1, 1), (0, -60), (0, 90), (0.5, 1)), m.text("Your name", 52, m.NAVY)]),
            # A tap starts typing: the keyboard on a phone, the keys on a desktop; Enter or
            # back ends it.
            obj("Field", [m.rect((0, 0), (1, 0), (0, 80), (-60, 120), (0.5, 0)), m.image("White", "#e8eef6"),
                          m.text("", 64, m.NAVY),
                          comp("TextField", placeholder="Tap to type", characterLimit=text_limits.PLAYER_NAME),
                          comp("Button", interactable=True,
                               onClick=click(call(field, "TextField", "BeginTyping")))]),
        ]),
        m.icon_button("Play", (0, -470), (720, 190), "IconPlay", click(ms("PlayButton")), "Play", "ButtonGreen"),
        m.icon_button("Shop", (0, -650), (720, 150), "IconStar", click(ms("ShopOpen")), "Shop"),
        m.icon_button("Privacy", (0, -820), (720, 140), "IconSettings", click(ms("PrivacyPolicy")), "Privacy policy"),
    ])


def tab_marker(m, x):
    return obj("Marker", [m.centered((x, 250), (380, 14)), m.image("White", m.NAVY)])


def runner_tab(m):
    tiles = []
    for k, (name, colour) in enumerate(zip(m.CHARACTER_NAMES, m.CHARACTER_COLORS)):
        row, col = divmod(k, 3)
        tiles.append(obj("Runner%d" % k, [m.centered(((col - 1) * 290, 130 - row * 240), (260, 220)), m.image("ButtonBlue"),
                                          comp("Button", interactable=True, onClick=click(ms("ChangeCharacter", k)))], [
            obj("Swatch", [m.centered((0, 30), (110, 110)), m.image("White", colour)]),
            obj("Name", [m.centered((0, -70), (240, 70)), m.text(name, 46)]),
        ]))
    # Each tab's page marks its own tab, so the open one shows without code.
    return obj("Runners", [m.full()], [tab_marker(m, -220), *tiles])


def power_up_tab(m):
    rows = [("Glider", "Glide over the hurdles"), ("Jetpack", "Fly over a stretch"), ("Shield", "Pass a hurdle, run faster")]
    tiles = [obj(name, [m.centered((0, 145 - i * 165), (860, 145)), m.image("Panel")], [
        obj("Name", [m.rect((0, 0), (0.35, 1)), m.text(name, 50, m.NAVY)]),
        obj("Text", [m.rect((0.35, 0), (1, 1)), m.text(about, 40, m.NAVY)]),
    ]) for i, (name, about) in enumerate(rows)]
    return obj("PowerUps", [m.full()], [tab_marker(m, 220), *tiles], active=False)


def shop_panel(m):
    tab = lambda name, x, label, op: obj(name, [m.centered((x, 330), (420, 130)), m.image("ButtonGreen"),
                                                comp("Button", interactable=True, onClick=click(ms(op)))],
                                         [obj("Label", [m.full(), m.text(label, 52)])])
    # The panel fills the lower half, so the runner chosen shows above it; closing slides it
    # down out of sight.
    return obj("Shop", [m.full(), comp("Animator", controller="panel", slideOffset=[0, -900, 0])], [
        obj("Box", [m.rect((0, 0), (1, 0), (0, 0), (0, 880), (0.5, 0)), m.image("Panel")], [
            tab("RunnersTab", -220, "Runners", "ShowCharacterPanel"),
            tab("PowerUpsTab", 220, "Power-ups", "ShowPowerUpPanel"),
            runner_tab(m),
            power_up_tab(m),
            m.icon_button("Close", (0, -340), (620, 150), "IconBack", click(ms("ShopClose")), "Close", "ButtonRed"),
        ]),
    ], active=False)


def level_grid(count):
    """Columns and tile size for `count` levels (at most MOST_LEVELS)."""
    return next((columns, tile) for most, columns, tile in LEVEL_GRIDS if count <= most)


def level_button(m, i, level, columns, tile):
    row, col = divmod(i, columns)
    pitch = (tile[0] + LEVEL_GAP, tile[1] + LEVEL_GAP)
    pos = ((col - (columns - 1) / 2) * pitch[0], LEVEL_TOP - tile[1] / 2 - row * pitch[1])
    if columns == 3:
        labels = [obj("Number", [m.rect((0, 0.35), (1, 1)), m.text(str(i + 1), 100)]),
                  obj("Name", [m.rect((0, 0), (1, 0.38), (0, 14), (-16, 0)), m.text(level["name"], 32)])]
        face = []
    else:
        labels, face = [], [m.text(str(i + 1), int(tile[1] * 0.42))]
    return obj("Level%d" % (i + 1), [m.centered(pos, tile), m.image("ButtonGreen"), *face,
                                     comp("Button", interactable=True, onClick=click(ms("SetLevel", i)))], labels)


def level_panel(m, levels):
    columns, tile = level_grid(len(levels))
    rows = -(-len(levels) // columns)
    assert LEVEL_TOP - rows * tile[1] - (rows - 1) * LEVEL_GAP >= LEVEL_BOTTOM
    buttons = [level_button(m, i, level, columns, tile) for i, level in enumerate(levels)]
    return obj("LevelPanel", [m.full(), m.image("White", m.NAVY)], [
        obj("Title", [m.centered((60, 660), (900, 130)), m.text("Choose a level", 76)]),
        obj("Hint", [m.centered((0, 500), (1000, 90)), m.text("Reach the line before the time runs out", 40, "#cfe3ff")]),
        obj("Levels", [m.full()], buttons),
        m.icon_button("Back", (-400, 660), (150, 150), "IconBack", click(ms("BackButton")), None, "ButtonRed"),
    ], active=False)


def loading_screen(m):
    return obj("Loading", [m.full(), m.image("White", m.NAVY)], [
        obj("Text", [m.centered((0, 100), (900, 150)), m.text("Loading...", 90)]),
        obj("BarBack", [m.centered((0, -80), (800, 60)), m.image("ProgressBack")]),
        obj("Bar", [m.centered((0, -80), (800, 60)), m.image("ProgressFill", "#6fe36f", fillAmount=0.0, fillMethod="Horizontal")]),
    ], active=False)


def scene(m, levels):
    n = len(m.CHARACTER_COLORS)
    runners = [obj("Runner%d" % k, [], [obj("Figure", [mesh("runner", m.CHARACTER_COLORS[k], True),
                                                      comp("Animator", controller="runner")])],
                   rotation=(0, 160, 0), active=(k == 0)) for k in range(n)]
    # Ring k - 1 goes round the stage under character k, in its colour; character 0 stands on
    # the bare stage.
    rings = [obj("Ring%d" % k, [mesh("cylinder", m.CHARACTER_COLORS[k])], position=(0, -0.06, 0), scale=(2.0, 0.08, 2.0),
                 active=False) for k in range(1, n)]
    menu = comp("MenuScript", mainPanel=C + "/MainPanel", levelPanel=C + "/LevelPanel", loadingScreen=C + "/Loading",
                player="@Characters", shopPanel=C + "/Shop", characterPanel=C + "/Shop/Box/Runners",
                powerUpPanel=C + "/Shop/Box/PowerUps", totalCharacter=["@Characters/Runner%d" % k for k in range(n)],
                totalRings=["@Rings/Ring%d" % (k + 1) for k in range(n - 1)], shopAnimator=C + "/Shop#Animator",
                loadingBarFront=C + "/Loading/Bar#Image", nameText=C + "/MainPanel/Name/Field#TextLabel", playerIndex=0,
                nameField=C + "/MainPanel/Name/Field#TextField")
    sounds = comp("GameSoundManager", button="Click", MainMenu="MenuMusic", GamePlay="RaceMusic", LevelComplete="LevelComplete",
                  LevelFail="LevelFailed", soundSource="@GameSoundManager/Sound#AudioSource",
                  musicSource="@GameSoundManager/Music#AudioSource")
    return {"comment": "The timed mode's menu; written by tools/make_race_content.py (tools/alt_menu_content.py).",
            "objects": [
                *m.long_lived(),
                obj("Main Camera", [comp("Camera", fieldOfView=40, isMain=True), comp("AudioListener")], position=(0, 0.5, 4.1)),
                obj("Sun", [comp("Light", color="#fff4e0", intensity=1.0)], rotation=(-40, 30, 0)),
                obj("Sky", [comp("RenderSettings", skyColor="#ffd6a5", fogColor="#ffd6a5", fogStart=30, fogEnd=80, ambient="#6b6b78")]),
                obj("Stage", [mesh("cylinder", STAGE)], position=(0, -0.05, 0), scale=(1.6, 0.1, 1.6)),
                obj("Rings", children=rings),
                obj("Characters", children=runners),
                obj("GameSoundManager", [sounds], [obj("Sound", [comp("AudioSource", volume=1.0)]),
                                                   obj("Music", [comp("AudioSource", volume=1.0, loop=True)])]),
                obj("MenuScript", [menu]),
                obj("Canvas", [comp("Canvas", mode="ScreenOverlay")], [
                    main_panel(m), shop_panel(m), level_panel(m, levels), loading_screen(m)]),
            ]}


def main(m, timed):
    """`timed`: the timed levels as timed_content.read_levels() gave them, in play order."""
    m.write("scenes/AltMenu.json", scene(m, [level for level, _ in timed]))
