import { GitGraphIcon } from 'lucide-react'
import { useTranslation } from 'react-i18next'
import { Button } from '@/components/ui/button'
import { mergeClasses } from '@/lib/merge-classes'

export function GraphToggle({ shown, onToggle }: { shown: boolean; onToggle: () => void }) {
  const { t } = useTranslation()
  return (
    <Button
      variant={shown ? 'secondary' : 'ghost'}
      size="sm"
      className="h-7 gap-1.5 px-2 text-xs"
      title={t('repo.toggle_graph')}
      aria-pressed={shown}
      onClick={onToggle}
    >
      <GitGraphIcon className="size-3.5" />
      {t('repo.graph')}
      <span
        className={mergeClasses(
          'rounded px-1 text-[10px] font-semibold',
          shown ? 'bg-primary/15 text-primary' : 'bg-muted text-muted-foreground',
        )}
      >
        {shown ? 'ON' : 'OFF'}
      </span>
    </Button>
  )
}
