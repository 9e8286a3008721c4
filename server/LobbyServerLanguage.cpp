// The language change a client announces: nothing is answered; the catalogue's texts follow
// it from then on, and the code is kept for tests.
#include "server/LobbyServer.h"

void CLobbyServer::OnChangeLanguage(Client& client, const Elements& elements)
{
    auto code = elements.find(0);
    const std::string text = code == elements.end() ? std::string() : code->second.content;
    m_languageChanges.push_back(text);
    if (!text.empty()) client.language = text;
}
