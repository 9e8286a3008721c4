/*
 * Builds web addresses by formatting encoded values into fixed parameter patterns. ForwardPage
 * supplies the address part and Query the trailing parameters that GameLink joins, while
 * AddCoinsLink writes its own parameters in full.
 */
#include "platform/frontend/QuorWebLinks.h"

#include "platform/ui/widgets/WebButton.h"

namespace {
CTorvelString E(const CTorvelString& value) { return CWebButton::Encode(value); }
} // namespace

CTorvelString CQuorWebLinks::ForwardPage(const CTorvelString& webHost)
{
    CTorvelString page = webHost;
    page.Append(CTorvelString(kForwardPath));
    return page;
}

CTorvelString CQuorWebLinks::Query(int gameId, int release, const CTorvelString& storeName)
{
    CTorvelString query;
    // With game 7, release 0 and store "a&b" the result is "&game=7&rid=a%26b".
    if (release != 0)
        query.Format(L"&game=%d&release=%d&rid=%s", gameId, release, E(storeName));
    else
        query.Format(L"&game=%d&rid=%s", gameId, E(storeName));
    return query;
}

CTorvelString CQuorWebLinks::GameLink(const CTorvelString& forwardPage, const CTorvelString& token,
                                      const CTorvelString& check, const CTorvelString& query)
{
    CTorvelString link;
    // The query goes in as it is: its values are already encoded, and encoding it again would turn
    // its separators into text.
    link.Format(L"https://%s?link=quor_game&token=%s&check=%s%s", forwardPage, E(token), E(check),
                query);
    return link;
}

CTorvelString CQuorWebLinks::AddCoinsLink(const CTorvelString& forwardPage,
                                          const CTorvelString& token, const CTorvelString& check,
                                          int gameId, int release, const CTorvelString& storeName,
                                          const CTorvelString& languageCode)
{
    CTorvelString link;
    // Unlike Query, this writes the release even when it is 0.
    link.Format(L"https://%s?link=add_coins&token=%s&check=%s&game=%d&release=%d&rid=%s&lang=%s",
                forwardPage, E(token), E(check), gameId, release, E(storeName), E(languageCode));
    return link;
}
