// The shell's services: user and executable folders, title, palette, random numbers,
// message box and display modes.
#include "engine/runtime/shell/TorvelApplication.h"

#include "engine/graphics/TorvelPixelFormat.h"
#include "engine/runtime/shell/TorvelServices.h"
#include "engine/runtime/shell/TorvelShellHelpers.h"
#include "engine/runtime/shell/TorvelWindowBackend.h"

#include <gtk/gtk.h>

#include <cerrno>
#include <new>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Supplies the shell with text conversion, folder lookup and creation, a palette with its 12-bit
// colour lookup, random numbers and a modal message box. The random functions share the C
// library's one rand() state, so a new seed affects them all. BuildPalette fills the palette first
// because the lookup is computed from it, and later calls refill the same arrays. GTK is started
// on first need through TorvelShellInitToolkit, and g_toolkitReady remembers only success, so a
// failed start is tried again on the next call.
int g_toolkitReady = 0;

std::string Utf8(const CTorvelString& text)
{
    std::string out;
    const uint16_t* d = (const uint16_t*)text.Data();
    for (int i = 0; i < text.Length(); ++i) {
        unsigned c = d[i];
        if (c < 0x80) {
            out += (char)c;
        } else if (c < 0x800) {
            out += (char)(0xC0 | (c >> 6));
            out += (char)(0x80 | (c & 0x3F));
        } else {
            // Units from 0x800 up take three bytes: 0x20AC becomes E2 82 AC.
            out += (char)(0xE0 | (c >> 12));
            out += (char)(0x80 | ((c >> 6) & 0x3F));
            out += (char)(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// The user's home folder: HOME as the user set it, else the password database; the
// current folder when neither knows one.
std::string HomeFolder()
{
    const char* home = getenv("HOME");
    // Only an absolute HOME counts; a relative one would make the folder depend on the working
    // directory.
    if (home != nullptr && home[0] == '/') {
        return home;
    }
    const struct passwd* pw = getpwuid(getuid());
    if (pw != nullptr && pw->pw_dir != nullptr && pw->pw_dir[0] != 0) {
        return pw->pw_dir;
    }
    return ".";
}
} // namespace

// Keeps the low byte of each 16-bit unit, so values up to 0xFF survive and 0x0141 becomes 0x41.
// Use it where that loss is acceptable; Utf8 keeps the upper bits.
std::string TorvelShellNarrow(const CTorvelString& text)
{
    std::string out;
    const uint16_t* d = (const uint16_t*)text.Data();
    out.reserve((size_t)text.Length());
    for (int i = 0; i < text.Length(); ++i) {
        out += (char)(d[i] & 0xFF);
    }
    return out;
}

int TorvelShellInitToolkit()
{
    if (!g_toolkitReady) {
        g_toolkitReady = gtk_init_check(nullptr, nullptr) ? 1 : 0;
    }
    return g_toolkitReady;
}

void TorvelSeedRandom()
{
    CTorvelTimer t;
    t.Init();
    srand(t.GetTimeMs());
}

int TorvelMakeFolders(const char* path)
{
    if (path == nullptr || path[0] == 0) {
        return 0;
    }
    std::string p(path);
    // Creates each prefix that ends at a slash or at the end of the path: "/a/b/c" makes "/a",
    // "/a/b" and "/a/b/c". Starting at 1 skips the root slash, which would give an empty name.
    for (size_t i = 1; i <= p.size(); ++i) {
        if (i == p.size() || p[i] == '/') {
            std::string part = p.substr(0, i);
            if (mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) {
                return 0;
            }
        }
    }
    // EEXIST is accepted above even when a plain file holds the name, so the final check decides
    // whether the path really is a folder.
    struct stat st;
    return stat(path, &st) == 0 && S_ISDIR(st.st_mode) ? 1 : 0;
}

void TorvelFormatError(int code, CTorvelString& result)
{
    char text[32];
    snprintf(text, sizeof text, "Error: %d", code);
    result.AssignChars(text);
}

int TorvelBitsPerPixel(int format) { return TorvelBytesPerPixel(format) * 8; }

int TorvelFormatFromBits(int bits)
{
    // Depths 24 and 32 share one format, and 14 selects RGB444. A depth outside the list gives -1,
    // which the caller must check before using it as a format.
    switch (bits) {
    case 8: return TE_PIXEL_PALETTE;
    case 14: return TE_PIXEL_RGB444;
    case 15: return TE_PIXEL_RGB555;
    case 16: return TE_PIXEL_RGB565;
    case 24:
    case 32: return TE_PIXEL_RGBA8888;
    default: return -1;
    }
}

void ITorvelApplication::GetSettingsPath(CTorvelString& result, const CTorvelString& fileName)
{
    std::string folder = HomeFolder();
    folder += "/.";
    const uint16_t* d = (const uint16_t*)m_title.Data();
    for (int i = 0; i < m_title.Length(); ++i) {
        unsigned char c = (unsigned char)(d[i] & 0xFF);
        // Characters other than ASCII letters and digits become underscores, so a slash in the
        // title cannot add a folder level: "My App/2" gives ".My_App_2". The folder follows the
        // current title, so changing the title changes where settings are looked for.
        bool keep = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        folder += keep ? (char)c : '_';
    }
    // Made with its parents on every call, without a shell; a failure shows later, when
    // the caller's file operation on the path fails.
    TorvelMakeFolders(folder.c_str());
    folder += "/";
    result.AssignChars(folder.c_str());
    result.Append(fileName);
}

int ITorvelApplication::GetExecutableFolder(CTorvelString& result)
{
    char link[64];
    snprintf(link, sizeof link, "/proc/%u/exe", (unsigned)getpid());
    char path[1024];
    memset(path, 0, sizeof path);
    ssize_t n = readlink(link, path, sizeof path - 1);
    // A link that fills the buffer may have been cut: no folder rather than a wrong one.
    if (n <= 0 || n >= (ssize_t)sizeof path - 1) {
        return TE_FAILED;
    }
    path[n] = 0;
    char* slash = strrchr(path, '/');
    if (slash == nullptr) {
        return TE_FAILED;
    }
    // Cuts after the last slash and keeps it, so "/opt/app/run" gives "/opt/app/" and a file name
    // can be appended directly. On the failure returns above, result is left untouched.
    slash[1] = 0;
    result.AssignChars(path);
    return TE_OK;
}

void ITorvelApplication::MakeExePath(CTorvelString& result, const CTorvelString& name)
{
    // Without the folder the bare name is the path, relative to the working folder.
    (void)GetExecutableFolder(result);
    const uint16_t* d = (const uint16_t*)name.Data();
    // One leading backslash is dropped because the folder already ends in a slash.
    int start = name.Length() > 0 && d[0] == '\\' ? 1 : 0;
    for (int i = start; i < name.Length(); ++i) {
        result.AppendChar(d[i]);
    }
}

void ITorvelApplication::SetTitle(const CTorvelString& title)
{
    m_title = title;
    ApplyTitleToWindow();
}

void ITorvelApplication::ApplyTitleToWindow() { m_backend->SetTitle(m_window, m_title); }

int ITorvelApplication::BuildPalette(const uint32_t* source)
{
    if (m_palette == nullptr) {
        m_palette = new (std::nothrow) uint32_t[256];
        if (m_palette == nullptr) {
            return TE_ERR_MEMORY;
        }
    }
    for (int i = 0; i < 256; ++i) {
        if (source != nullptr) {
            m_palette[i] = source[i];
        } else {
            // Without a source the index itself is read as 3 bits red, 3 green and 2 blue, each
            // stretched to 0 to 255. Index 0x49 has the parts 2, 2 and 1, giving 72, 72 and 85.
            uint32_t r = (uint32_t)((i >> 5) & 7) * 255 / 7;
            uint32_t g = (uint32_t)((i >> 2) & 7) * 255 / 7;
            uint32_t b = (uint32_t)(i & 3) * 85;
            m_palette[i] = (r << 16) | (g << 8) | b;
        }
    }
    if (m_colourLookup == nullptr) {
        m_colourLookup = new (std::nothrow) uint8_t[4096];
        if (m_colourLookup == nullptr) {
            return TE_ERR_MEMORY;
        }
    }
    for (uint32_t i = 0; i < 4096; ++i) {
        // The lookup index holds 4 bits per channel, placed in the high half of each colour byte.
        // Index 0xF80 stands for 0xF08000, which in the default palette is nearest to entry 240.
        uint32_t colour = (((i >> 8) & 0xF) << 20) | (((i >> 4) & 0xF) << 12) | ((i & 0xF) << 4);
        m_colourLookup[i] = (uint8_t)NearestPaletteIndex(m_palette, colour);
    }
    return TE_OK;
}

const uint8_t* ITorvelApplication::GetColourLookup()
{
    if (m_colourLookup == nullptr) {
        // A palette that cannot be built leaves the lookup empty.
        (void)BuildPalette(nullptr);
    }
    return m_colourLookup;
}

// Compares by the sum of the three channel differences and ignores the top byte. An exact match
// ends the search; among equally near entries the lowest index wins. The palette must hold 256
// entries, and a null one gives 0.
int ITorvelApplication::NearestPaletteIndex(const uint32_t* palette, uint32_t colour)
{
    if (palette == nullptr) {
        return 0;
    }
    uint32_t want = colour & 0xFFFFFF;
    int best = 0;
    int bestDistance = 0x7FFFFFFF;
    for (int i = 0; i < 256; ++i) {
        uint32_t p = palette[i] & 0xFFFFFF;
        if (p == want) {
            return i;
        }
        int d = abs((int)((p >> 16) & 0xFF) - (int)((want >> 16) & 0xFF)) +
                abs((int)((p >> 8) & 0xFF) - (int)((want >> 8) & 0xFF)) +
                abs((int)(p & 0xFF) - (int)(want & 0xFF));
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

float ITorvelApplication::RandomFloat(float a, float b)
{
    return a + (b - a) * (float)rand() * (1.0f / 2147483648.0f);
}

double ITorvelApplication::RandomDouble(double a, double b)
{
    return a + (b - a) * (double)rand() / 2147483647.0;
}

// Both ends are included: for 3 and 7 the remainder runs from 0 to 4. The caller must keep max at
// or above min, since max equal to min - 1 would divide by zero.
int ITorvelApplication::RandomInt(int min, int max) { return min + rand() % (max - min + 1); }

void ITorvelApplication::SeedRandom(int seed) { srand((unsigned)seed); }

void ITorvelApplication::MessageBox(const CTorvelString& title, const CTorvelString& text)
{
    if (text.Length() == 0 || !TorvelShellInitToolkit()) {
        return;
    }
    // GTK takes UTF-8; texts of any length.
    std::string t = Utf8(title);
    std::string m = Utf8(text);
    GtkWidget* dialog = gtk_dialog_new();
    gtk_window_set_title(GTK_WINDOW(dialog), t.c_str());
    gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
    GtkWidget* label = gtk_label_new(m.c_str());
    gtk_container_add(GTK_CONTAINER(gtk_dialog_get_content_area(GTK_DIALOG(dialog))), label);
    gtk_widget_show_all(dialog);
    // Runs GTK's own loop and blocks the caller until the dialog is answered or closed, so no
    // frame is drawn meanwhile.
    gtk_dialog_run(GTK_DIALOG(dialog));
    gtk_widget_destroy(dialog);
    // Handles what the destroyed dialog left queued, so that it leaves the screen before the
    // caller goes on.
    while (gtk_events_pending()) {
        gtk_main_iteration();
    }
}

int ITorvelApplication::GetDisplayModes(CTorvelPtrArrayOf<TorvelDisplayMode>& modes)
{
    TorvelDisplayMode* standard = new (std::nothrow) TorvelDisplayMode{800, 480, 7, 0, 0, 0};
    if (standard == nullptr) {
        return 0;
    }
    modes.Add(standard);
    int w = 0;
    int h = 0;
    m_backend->GetScreenSize(&w, &h);
    TorvelDisplayMode* screen = new (std::nothrow) TorvelDisplayMode{w, h, 7, 0, 0, 0};
    if (screen == nullptr) {
        // The 800 by 480 mode is already in the list at this point, so a return of 0 does not mean
        // that modes is unchanged.
        return 0;
    }
    return modes.Add(screen);
}
