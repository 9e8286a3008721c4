#include "tests/support/standin/StandInGame.h"

#include "engine/graphics/TorvelGraphicsContext.h"
#include "platform/application/gameinterface/QuorGameImport.h"

namespace {
// The board's night blue, so that the pages over it read as they will over the game.
constexpr uint32_t kBackground = 0xFF101C2Cu;
// The game's key on the platform; a setting of the game, not a secret.
constexpr const char* kApplicationKey = "thornet0standin0key00000000000a";
} // namespace

int CStandInGame::Init(IQuorGameImport* platform)
{
    if (!m_platform) m_platform = platform;
    return 1;
}

void CStandInGame::Render()
{
    ITorvelGraphicsContext* context = m_platform ? m_platform->GetGraphicsContext() : nullptr;
    // A backdrop only: the pages drawn over it are what the tests read.
    if (context) (void)context->Fill(kBackground, nullptr);
}

CTorvelString CStandInGame::GetApplicationKey() { return CTorvelString(kApplicationKey); }
