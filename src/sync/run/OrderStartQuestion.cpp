// The question a first import asks when PEDIDOS_DESDE is empty: its numbers, its answers, its words.
// Talks to no server.
#include "sync/run/OrderStartQuestion.h"

#include "config/OrderScope.h"

namespace vitrana {

using namespace Qt::StringLiterals;

QString OrderStartQuestion::fromNowValue() const
{
    return orderStartText(shopNow);
}

QString OrderStartQuestion::everythingValue()
{
    return u"TUDO"_s;
}

QString OrderStartQuestion::message() const
{
    // The shop's own wall clock: shown as stored, never shifted to the workstation's zone.
    const QString oldestText = oldest.toString(u"dd/MM/yyyy HH:mm"_s);
    const QString waitingText = waiting == 1
                                    ? u"1 pedido aguardando importação, feito em %1"_s.arg(oldestText)
                                    : u"%1 pedidos aguardando importação, o mais antigo feito em %2"_s.arg(waiting).arg(
                                        oldestText);
    return u"A loja tem %1, e nenhum pedido foi importado ainda com estas configurações: sem PEDIDOS_DESDE, "
           "todo o passado da loja entraria no ERP como vendas. Diga no arquivo de configurações onde a importação "
           "começa: PEDIDOS_DESDE=%2 (a partir de agora, pelo relógio do servidor da loja; os pedidos anteriores "
           "ficam fora) ou PEDIDOS_DESDE=%3 (todo o histórico da loja entra no ERP)."_s.arg(waitingText, fromNowValue(),
                                                                                            everythingValue());
}

QString OrderStartQuestion::refusal() const
{
    return u"Sincronização não iniciada, nada foi gravado. "_s + message();
}

QString OrderStartQuestion::dryRunNotice() const
{
    return u"Aviso: "_s + message() + u" A simulação segue como se fosse PEDIDOS_DESDE=TUDO."_s;
}

} // namespace vitrana
