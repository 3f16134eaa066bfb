import type { RepositoryInfo } from '@/lib/repository-info'

/** Minimal stand-in until the real worktree manager lands: names the repository. */
export function WorktreeManager({ repository }: { repository: RepositoryInfo }) {
  return <div className="text-muted-foreground p-6 text-sm">{repository.path}</div>
}
