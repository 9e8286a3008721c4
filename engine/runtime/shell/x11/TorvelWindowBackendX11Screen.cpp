// The software screen: pixel memory in an X shared-memory segment, shown through an image
// laid over it.
#include "engine/runtime/shell/x11/TorvelWindowBackendX11.h"

#include "engine/runtime/TorvelTypes.h"
#include "engine/runtime/shell/x11/TorvelShellX11.h"

#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstring>

// Owns the software screen from creation to release: CreateScreen builds an image header, backs it
// with a shared segment and hands the caller the pixel address and pitch. The caller draws there
// directly, and PresentScreen asks the server to copy those pixels into the window. ReleaseScreen
// undoes whatever part of this exists, so it serves both as the normal teardown and as the cleanup
// on CreateScreen's failure paths.
void CTorvelWindowBackendX11::ReleaseScreen()
{
    XShmSegmentInfo* shm = (XShmSegmentInfo*)m_shmInfo;
    if (m_screenImage != nullptr) {
        if (shm != nullptr && m_display != nullptr) {
            XShmDetach(m_display, shm);
            XSync(m_display, False);
        }
        m_screenImage->data = nullptr; // the segment is not the image's to free
        XDestroyImage(m_screenImage);
        m_screenImage = nullptr;
    }
    // Kept apart from the image block because CreateScreen stores this record before it has an
    // image.
    if (shm != nullptr) {
        // shmat reports failure as -1, not null, so both values mean that nothing is mapped.
        if (shm->shmaddr != nullptr && shm->shmaddr != (char*)-1) {
            shmdt(shm->shmaddr);
        }
        delete shm;
        m_shmInfo = nullptr;
    }
}

bool CTorvelWindowBackendX11::SupportsScreen()
{
    return m_display != nullptr && XShmQueryExtension(m_display);
}

int CTorvelWindowBackendX11::CreateScreen(unsigned long window, int width, int height,
                                          int bytesPerPixel, uint8_t** pixels, int* pitch)
{
    // These refusals come before ReleaseScreen, so a bad request leaves an existing screen in
    // place.
    if (window == 0 || bytesPerPixel <= 0 || width <= 0 || height <= 0 || !SupportsScreen()) {
        return TE_ERR_DEVICE;
    }
    ReleaseScreen();

    XShmSegmentInfo* shm = new XShmSegmentInfo;
    memset(shm, 0, sizeof *shm);
    m_shmInfo = shm;
    Visual* visual = DefaultVisual(m_display, m_screenNumber);
    int depth = DefaultDepth(m_display, m_screenNumber);
    XImage* image = XShmCreateImage(m_display, visual, (unsigned)depth, ZPixmap, nullptr, shm,
                                    (unsigned)width, (unsigned)height);
    if (image == nullptr) {
        ReleaseScreen();
        return TE_ERR_DEVICE;
    }
    m_screenImage = image;
    // The segment is as large as the X image says, and the caller's pixels must fit the
    // image's rows.
    if (image->bits_per_pixel < bytesPerPixel * 8) {
        ReleaseScreen();
        return TE_ERR_DEVICE;
    }
    // Uses the image's own row length, which may include padding: 2560 bytes per line and 480
    // lines give 1228800 bytes.
    size_t size = (size_t)image->bytes_per_line * (size_t)image->height;
    shm->shmid = shmget(IPC_PRIVATE, size, IPC_CREAT | 0600);
    if (shm->shmid < 0) {
        shm->shmaddr = nullptr;
        ReleaseScreen();
        return TE_ERR_DEVICE;
    }
    shm->shmaddr = (char*)shmat(shm->shmid, nullptr, 0);
    if (shm->shmaddr == (char*)-1) {
        shmctl(shm->shmid, IPC_RMID, nullptr);
        ReleaseScreen();
        return TE_ERR_DEVICE;
    }
    memset(shm->shmaddr, 0xFF, size);
    image->data = shm->shmaddr;
    shm->readOnly = False;
    if (!XShmAttach(m_display, shm)) {
        shmctl(shm->shmid, IPC_RMID, nullptr);
        ReleaseScreen();
        return TE_ERR_DEVICE;
    }
    // The server must have attached before the segment is marked for removal. After that mark the
    // memory lasts until the last process detaches, so even a crash leaves no segment behind.
    XSync(m_display, False);
    shmctl(shm->shmid, IPC_RMID, nullptr);
    *pixels = (uint8_t*)shm->shmaddr;
    *pitch = image->bytes_per_line;
    return TE_OK;
}

void CTorvelWindowBackendX11::PresentScreen(unsigned long window, int width, int height)
{
    if (m_display == nullptr || window == 0 || m_screenImage == nullptr || m_gc == nullptr) {
        return;
    }
    XShmPutImage(m_display, window, m_gc, m_screenImage, 0, 0, 0, 0, (unsigned)width,
                 (unsigned)height, False);
    // Waits until the server has handled the copy, so the caller can draw the next frame without
    // changing pixels still being read.
    XSync(m_display, False);
}
