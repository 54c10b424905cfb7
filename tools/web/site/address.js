// The page's settings, read from and written back to its address, so that a page can be
// shared or reloaded as it is:
//   pin=[MODULE:]PIN=VALUE   (again for each pin) VALUE as modhost's --pin takes it: a number
//                            in panel units, a list entry's text or value, sine:HZ:AMP[:OFFSET],
//                            noise:AMP, ramp:FROM:TO, a timeline V@S,V@S...; wav:URL fetches an
//                            audio file; a link input takes osc_link, provider or none
//   rate=HZ, block=N         the patch's sample rate and block size
//   seconds=S                the length of the preview render (module pages; a patch page
//                            renders the patch's own length)
//   change=[MODULE:]PIN=VALUE@SECONDS   a change sent to the audio worklet while the preview
//                            renders, at that time (as a control moved while playing)
//   patch=URL                the patch file (patch.html)

// "[MODULE:]PIN=VALUE", split at the last "=" (a pin name may hold "=" and ":"). The module
// prefix counts only when it names one of `modules`.
export function splitAssignment(text, modules) {
  const eq = text.lastIndexOf('=');
  if (eq <= 0) return null;
  let name = text.slice(0, eq);
  let module = null;
  const colon = name.indexOf(':');
  if (colon > 0 && modules.includes(name.slice(0, colon))) {
    module = name.slice(0, colon);
    name = name.slice(colon + 1);
  }
  return {module, pin: name, value: text.slice(eq + 1)};
}

export function readAddress(search) {
  const q = new URLSearchParams(search);
  const num = (key) => (q.has(key) && q.get(key).trim() !== '' ? Number(q.get(key)) : null);
  return {
    pins: q.getAll('pin'),
    rate: num('rate'),
    block: num('block'),
    seconds: num('seconds'),
    change: q.get('change'),
    patch: q.get('patch'),
  };
}

// The address for the current settings: the page's own keys, then one pin= per setting.
export function writeAddress(keys, pins) {
  const q = new URLSearchParams();
  for (const [k, v] of Object.entries(keys)) if (v !== null && v !== undefined) q.set(k, String(v));
  for (const p of pins) q.append('pin', p);
  history.replaceState(null, '', location.pathname + '?' + q.toString());
}
