// The language change a client announces: nothing is answered, the code is kept for tests.
#include "server/LobbyServer.h"

void CLobbyServer::OnChangeLanguage(const Elements& elements)
{
    auto code = elements.find(0);
    m_languageChanges.push_back(code == elements.end() ? std::string() : code->second.content);
}
