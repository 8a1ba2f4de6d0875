"""Reading the record of what the test peers received (PeersProgram.record()) in wire form."""
ATTACH, SUBSCRIBE, HEARTBEAT = 7, 2, 1003


def synchronous(request, reply, key):
    """A request that waits for its reply: the reply's subscription is held for the wait."""
    return [f"subscribe {reply} {key}", str(request), f"unsubscribe {reply} {key}"]


def wire_form(event):
    """A subscription as its detail, any other event as its id followed by its detail."""
    if event.event_id == SUBSCRIBE:
        return event.detail
    return f"{event.event_id} {event.detail}" if event.detail else str(event.event_id)


def strategy_server_events(record):
    """What the strategy server received in wire form, without the attach and the heartbeats,
    whose moments depend on the connection and the heartbeat thread, and without a subscription
    the client already holds: one made while the client connects goes out again among those the
    client re-sends on connecting, and changes nothing."""
    received, held = [], set()
    for event in record:
        if event.peer != "strategy" or event.event_id in (ATTACH, HEARTBEAT):
            continue
        form = wire_form(event)
        if form.startswith("subscribe "):
            if form in held:
                continue
            held.add(form)
        elif form.startswith("unsubscribe "):
            held.discard(form[2:])
        received.append(form)
    return received


def first_index(record, peer, event_id):
    return next(index for index, event in enumerate(record) if event.peer == peer and event.event_id == event_id)
