// The software screen: a surface laid over an X shared-memory image, used when there is
// no hardware renderer.
#include "engine/runtime/shell/TorvelApplication.h"

#include "engine/runtime/shell/TorvelShellX11.h"

#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstring>

namespace {
int BytesForFormat(int format)
{
    switch (format) {
    case 1: return 1;
    case 2:
    case 3:
    case 4: return 2;
    case 5: return 3;
    case 6:
    case 7: return 4;
    default: return 0;
    }
}
} // namespace

void ITorvelApplication::ReleaseSoftwareScreen()
{
    XShmSegmentInfo* shm = (XShmSegmentInfo*)m_shmInfo;
    if (m_presentCallback == &ITorvelApplication::PresentSoftware) {
        m_presentCallback = nullptr;
    }
    if (m_screenImage != nullptr) {
        if (shm != nullptr && m_display != nullptr) {
            XShmDetach(m_display, shm);
            XSync(m_display, False);
        }
        m_screenImage->data = nullptr; // the segment is not the image's to free
        XDestroyImage(m_screenImage);
        m_screenImage = nullptr;
    }
    if (shm != nullptr) {
        if (shm->shmaddr != nullptr && shm->shmaddr != (char*)-1) {
            shmdt(shm->shmaddr);
        }
        delete shm;
        m_shmInfo = nullptr;
    }
}

int ITorvelApplication::SetDisplayMode(int pixelFormat)
{
    if (m_display == nullptr || m_window == 0) {
        return TE_ERR_DEVICE;
    }
    int width = (m_clientRect.right - m_clientRect.left) & ~1;
    int height = m_clientRect.bottom - m_clientRect.top;
    if (m_mode.width == 0) {
        m_mode.width = width;
    }
    if (m_mode.height == 0) {
        m_mode.height = height;
    }
    if (m_screenSurface.GetWidth() == width && m_screenSurface.GetHeight() == height &&
        m_screenImage != nullptr) {
        return TE_OK;
    }
    int bytes = BytesForFormat(pixelFormat);
    if (bytes == 0 || width <= 0 || height <= 0 || !XShmQueryExtension(m_display)) {
        return TE_ERR_DEVICE;
    }
    // The surface is about to be laid over new memory: the old segment goes first.
    m_screenSurface.Destroy();
    ReleaseSoftwareScreen();

    XShmSegmentInfo* shm = new XShmSegmentInfo;
    memset(shm, 0, sizeof *shm);
    m_shmInfo = shm;
    Visual* visual = DefaultVisual(m_display, m_screenNumber);
    int depth = DefaultDepth(m_display, m_screenNumber);
    XImage* image = XShmCreateImage(m_display, visual, (unsigned)depth, ZPixmap, nullptr, shm,
                                    (unsigned)width, (unsigned)height);
    if (image == nullptr) {
        ReleaseSoftwareScreen();
        return TE_ERR_DEVICE;
    }
    m_screenImage = image;
    // The segment is as large as the X image says, and the surface's pixels must fit the
    // image's rows.
    if (image->bits_per_pixel < bytes * 8) {
        ReleaseSoftwareScreen();
        return TE_ERR_DEVICE;
    }
    size_t size = (size_t)image->bytes_per_line * (size_t)image->height;
    shm->shmid = shmget(IPC_PRIVATE, size, IPC_CREAT | 0600);
    if (shm->shmid < 0) {
        shm->shmaddr = nullptr;
        ReleaseSoftwareScreen();
        return TE_ERR_DEVICE;
    }
    shm->shmaddr = (char*)shmat(shm->shmid, nullptr, 0);
    if (shm->shmaddr == (char*)-1) {
        shmctl(shm->shmid, IPC_RMID, nullptr);
        ReleaseSoftwareScreen();
        return TE_ERR_DEVICE;
    }
    memset(shm->shmaddr, 0xFF, size);
    image->data = shm->shmaddr;
    shm->readOnly = False;
    if (!XShmAttach(m_display, shm)) {
        shmctl(shm->shmid, IPC_RMID, nullptr);
        ReleaseSoftwareScreen();
        return TE_ERR_DEVICE;
    }
    XSync(m_display, False);
    shmctl(shm->shmid, IPC_RMID, nullptr);

    TorvelSurfaceDesc desc{width, height, image->bytes_per_line, pixelFormat, 0, bytes};
    int result = m_screenSurface.Attach(this, &desc, shm->shmaddr);
    if (result != TE_OK) {
        return result;
    }
    m_screenSurface.Fill(0, nullptr);
    m_presentCallback = &ITorvelApplication::PresentSoftware;
    return TE_OK;
}

void ITorvelApplication::UseSoftwarePresent()
{
    m_presentCallback = &ITorvelApplication::PresentSoftware;
}

void ITorvelApplication::PresentSoftware()
{
    if (m_display == nullptr || m_window == 0 || m_screenImage == nullptr || m_gc == nullptr) {
        return;
    }
    XShmPutImage(m_display, m_window, m_gc, m_screenImage, 0, 0, 0, 0,
                 (unsigned)m_screenSurface.GetWidth(), (unsigned)m_screenSurface.GetHeight(),
                 False);
    XSync(m_display, False);
}
