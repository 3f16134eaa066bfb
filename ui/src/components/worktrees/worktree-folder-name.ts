/** The last component of a worktree path: what follows its last "/" or "\". */
export function worktreeFolderName(path: string): string {
  return path.slice(Math.max(path.lastIndexOf('/'), path.lastIndexOf('\\')) + 1)
}
