/** A path cut after its last separator ("/" or "\"): the directory keeps the separator. */
export function splitFilePath(path: string): { dir: string; file: string } {
  const cut = Math.max(path.lastIndexOf('/'), path.lastIndexOf('\\')) + 1
  return { dir: path.slice(0, cut), file: path.slice(cut) }
}
