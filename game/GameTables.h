#pragma once
// The game's image and sound tables: every screen, button and effect names its images and
// sounds by these ids, which are the rows of the tables.

// Image ids; each equals its row of g_GameImageTable.
enum : int {
    KIB_IMAGE_NONE = 0,
    KIB_IMAGE_LOADER = 1,
    KIB_IMAGE_UNITS_LOCAL = 2,
    KIB_IMAGE_UNITS_OTHER = 3,
    KIB_IMAGE_BOOSTERS = 4,
    KIB_IMAGE_PLASMA = 5,
    KIB_IMAGE_PLASMA_COLLECT = 6,
    KIB_IMAGE_CONNECTING = 7,
    KIB_IMAGE_TITLE = 8,
    KIB_IMAGE_UNIT_PICTURE = 9, // loaded from one of g_GameUnitPictures
    KIB_IMAGE_BUTTON_OK = 10,
    KIB_IMAGE_BUTTON_PREV = 11,
    KIB_IMAGE_BUTTON_NEXT = 12,
    KIB_IMAGE_BUTTON_HELP_EXIT = 13,
    KIB_IMAGE_LEVEL_EASY = 14,
    KIB_IMAGE_LEVEL_MEDIUM = 15,
    KIB_IMAGE_LEVEL_HARD = 16,
    KIB_IMAGE_SLIME_BACK = 17,
    KIB_IMAGE_SLIME_FRONT = 18,
    KIB_IMAGE_UNIT_HEALTH_BATTLE = 19,
    KIB_IMAGE_UNIT_HEALTH = 20,
    KIB_IMAGE_TOWER_SHIELD = 21,
    KIB_IMAGE_LANE_INDICATORS = 22,
    KIB_IMAGE_DEATH = 23,
    KIB_IMAGE_UIBAR = 24,
    KIB_IMAGE_COUNTER = 25,
    KIB_IMAGE_SELECTOR = 26,
    KIB_IMAGE_PROGRESS_INDICATORS = 27,
    KIB_IMAGE_USER_SELECTION = 28,
    KIB_IMAGE_BASE = 29,
    KIB_IMAGE_FIGHT = 30,
    KIB_IMAGE_FIGHT_BASE = 31,
    KIB_IMAGE_HEAL = 32,
    KIB_IMAGE_WIN_LOSE_TIE = 33,
    KIB_IMAGE_PLAY = 34,
    KIB_IMAGE_HELP = 35,
    KIB_IMAGE_EXIT = 36,
    KIB_IMAGE_TEXTBOX = 37,
    KIB_IMAGE_TARGET_HIGHLIGHT = 38,
    KIB_IMAGE_SINGLE_PLAY = 39,
    KIB_IMAGE_MULTI_PLAY = 40,
    KIB_IMAGE_PLASMA_FILL_COUNT = 41,
};
constexpr int KIB_IMAGE_COUNT = 42;

// Sound indices; each is its row of g_GameSoundTable.
enum : int {
    KIB_SOUND_NONE = 0,
    KIB_SOUND_WIN = 1,
    KIB_SOUND_LOSE = 2,
    KIB_SOUND_TIE = 3,
    KIB_SOUND_TIMER_ALERT = 4,
    KIB_SOUND_TIMER_GO = 5,
    KIB_SOUND_UNIT_CREATED = 6,
    KIB_SOUND_FIGHT_SMALL = 7,
    KIB_SOUND_FIGHT_MEDIUM = 8,
    KIB_SOUND_FIGHT_LARGE = 9,
    KIB_SOUND_HEAL = 10,
    KIB_SOUND_DEATH = 11,
    KIB_SOUND_PLASMA_COLLECT = 12,
    KIB_SOUND_PLASMA_BASE = 13,
    KIB_SOUND_SHIELD_FIGHT = 14,
    KIB_SOUND_SHIELD_LOST = 15,
    KIB_SOUND_BASE_FIGHT = 16,
    KIB_SOUND_UI_CREATE_SELECTOR = 17,
    KIB_SOUND_UI_SELECT_UNIT = 18,
    KIB_SOUND_UI_SELECT_BOOSTER = 19,
    KIB_SOUND_UI_SELECT_PLASMAFILL = 20,
    KIB_SOUND_UI_BUTTON_DOWN = 21,
    KIB_SOUND_UI_BUTTON_UP = 22,
};
constexpr int KIB_SOUND_COUNT = 23;

enum : int {
    // Voices of a sound flagged multi-voice, so that several copies can sound at once.
    KIB_MULTI_VOICES = 10,
    KIB_UNIT_PICTURES = 3,
};

struct CKibSoundRecord {
    const wchar_t* file;
    int multiVoice;
};

struct CKibImageRecord {
    const wchar_t* file;
    int id;
};

extern const CKibSoundRecord g_GameSoundTable[KIB_SOUND_COUNT];
extern const CKibImageRecord g_GameImageTable[KIB_IMAGE_COUNT];
extern const wchar_t* const g_GameUnitPictures[KIB_UNIT_PICTURES];
extern const wchar_t* const g_GameMusicFile;
