import type { RepositoryInfo } from '@/lib/repository-info'

/** Stands where the full repository view will go: names the selected repository. */
export function RepositoryView({ repository }: { repository: RepositoryInfo }) {
  return (
    <div className="flex h-full min-w-0 flex-1 flex-col">
      <div className="bg-muted/10 flex shrink-0 items-center gap-3 border-b px-4 py-2">
        <h1 className="shrink-0 text-lg font-semibold">{repository.name}</h1>
        <span className="text-muted-foreground truncate text-xs">{repository.path}</span>
      </div>
    </div>
  )
}
