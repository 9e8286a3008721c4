#pragma once
// The signed links to the platform's web front that the Quor button and "buy_coins" open.
// Every value is percent-encoded, so that a token, store name or language code holding
// '&', '=', '#' or spaces cannot add or change a parameter of the link.
#include "engine/runtime/TorvelString.h"

class CQuorWebLinks {
public:
    // Where the links point, below the web host.
    static constexpr const char* kForwardPath = "/api/forward.php";

    // The web host followed by the forward page's path.
    static CTorvelString ForwardPage(const CTorvelString& webHost);
    // The query the session appends to web links, with its values encoded: the release
    // goes in only once the server has reported one.
    static CTorvelString Query(int gameId, int release, const CTorvelString& storeName);
    // The game's page: "link=quor_game", the token, the check and the query.
    static CTorvelString GameLink(const CTorvelString& forwardPage, const CTorvelString& token,
                                  const CTorvelString& check, const CTorvelString& query);
    // The page where coins are bought.
    static CTorvelString AddCoinsLink(const CTorvelString& forwardPage, const CTorvelString& token,
                                      const CTorvelString& check, int gameId, int release,
                                      const CTorvelString& storeName,
                                      const CTorvelString& languageCode);
};
