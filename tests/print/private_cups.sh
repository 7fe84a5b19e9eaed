# SPDX-License-Identifier: MIT
# A CUPS of the test's own: cupsd with its configuration, spool, logs and socket in one fresh
# directory, reached through that socket alone (no port), and a cups-pdf queue "tallypdf", the
# default one, whose PDFs land in $CUPS_DIR/out. Source it; cups_start PAGESIZE, then print with
# CUPS_SERVER exported; cups_stop ends cupsd and removes what it made (call it on exit too).
#
# cups-pdf only reads its settings from /etc/cups; a queue of its own names a settings file of
# its own there (cups-pdf-INSTANCE.conf), removed again with the rest.

CUPS_DIR=""
CUPS_PDF_CONF=""
CUPSD_PID=""

cups_stop() {
    if [ -n "$CUPSD_PID" ]; then
        kill "$CUPSD_PID" 2>/dev/null || true
        wait "$CUPSD_PID" 2>/dev/null || true
    fi
    CUPSD_PID=""
    if [ -n "$CUPS_PDF_CONF" ]; then rm -f "$CUPS_PDF_CONF"; fi
    if [ -n "$CUPS_DIR" ]; then rm -rf "$CUPS_DIR"; fi
    CUPS_DIR=""
    CUPS_PDF_CONF=""
}

# cups_start A4|Letter
cups_start() {
    local size=$1
    CUPS_DIR=$(mktemp -d /tmp/tallybook-cups.XXXXXX)
    chmod 755 "$CUPS_DIR"  # the filters run as lp
    mkdir -p "$CUPS_DIR"/{etc/ppd,spool/tmp,cache,state,log,out,pdfspool,socket}
    # The policy below lets anyone who reaches the socket do anything: only root may reach it.
    chmod 700 "$CUPS_DIR/socket"
    chmod 1777 "$CUPS_DIR/spool/tmp" "$CUPS_DIR/out" "$CUPS_DIR/pdfspool"
    cat > "$CUPS_DIR/etc/cupsd.conf" <<CONF
Listen $CUPS_DIR/socket/cups.sock
Browsing No
WebInterface No
LogLevel warn
DefaultAuthType None
<Policy default>
  <Limit All>
    Order allow,deny
    Allow all
  </Limit>
</Policy>
<Location />
  Order allow,deny
  Allow all
</Location>
CONF
    cat > "$CUPS_DIR/etc/cups-files.conf" <<CONF
ServerRoot $CUPS_DIR/etc
RequestRoot $CUPS_DIR/spool
TempDir $CUPS_DIR/spool/tmp
CacheDir $CUPS_DIR/cache
StateDir $CUPS_DIR/state
ErrorLog $CUPS_DIR/log/error_log
AccessLog $CUPS_DIR/log/access_log
PageLog $CUPS_DIR/log/page_log
FileDevice No
CONF
    local instance
    instance=tallybook-$(basename "$CUPS_DIR" | tr -dc 'A-Za-z0-9')
    CUPS_PDF_CONF=/etc/cups/cups-pdf-$instance.conf
    cat > "$CUPS_PDF_CONF" <<CONF
Out $CUPS_DIR/out
AnonDirName $CUPS_DIR/out
Spool $CUPS_DIR/pdfspool
Log $CUPS_DIR/log
Label 1
CONF
    cupsd -f -c "$CUPS_DIR/etc/cupsd.conf" -s "$CUPS_DIR/etc/cups-files.conf" &
    CUPSD_PID=$!
    export CUPS_SERVER=$CUPS_DIR/socket/cups.sock
    local i
    for i in $(seq 100); do
        [ -S "$CUPS_SERVER" ] && lpstat -r >/dev/null 2>&1 && break
        sleep 0.1
    done
    lpadmin -p tallypdf -E -v "cups-pdf:/$instance" -P /usr/share/ppd/cups-pdf/CUPS-PDF_noopt.ppd \
        -o PageSize="$size" 2>/dev/null || return 1
    lpadmin -d tallypdf
}

# The one PDF the queue made.
cups_pdf() { ls "$CUPS_DIR"/out/*.pdf; }

# Waits until the queue has printed everything (at most 60 s); the PDFs are in $CUPS_DIR/out.
cups_wait_done() {
    local i
    for i in $(seq 600); do
        [ -z "$(lpstat -W not-completed -o 2>/dev/null)" ] && return 0
        sleep 0.1
    done
    return 1
}
